// The five forms of a result document that aligncluster-export writes.
#pragma once

#include "export_options.h"
#include "output_file.h"
#include "result_tree.h"

void export_linkage(const ResultTree& tree, const ExportOptions& options, OutputFile& out);
void export_newick(const ResultTree& tree, const ExportOptions& options, OutputFile& out);
void export_clusters(const ResultTree& tree, const ExportOptions& options, OutputFile& out);
void export_aligned(const ResultTree& tree, const ExportOptions& options, OutputFile& out);
void export_profiles(const ResultTree& tree, const ExportOptions& options, OutputFile& out);

// The linkage matrix and the Newick tree describe one tree: ends the process with a
// message for a document whose sequences form several.
void require_one_tree(const ResultTree& tree, const char* format);

// The merges kept under --k or --score (every merge when neither is given).
size_t merges_kept(const ResultTree& tree, const ExportOptions& options);
