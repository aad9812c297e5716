// The five forms of a result document that aligncluster-export writes.
#pragma once

#include "export_options.h"
#include "output_file.h"
#include "result_model.h"

void export_linkage(const ResultModel& tree, const ExportOptions& options, OutputFile& out);
void export_newick(const ResultModel& tree, const ExportOptions& options, OutputFile& out);
void export_clusters(const ResultModel& tree, const ExportOptions& options, OutputFile& out);
void export_aligned(const ResultModel& tree, const ExportOptions& options, OutputFile& out);
void export_profiles(const ResultModel& tree, const ExportOptions& options, OutputFile& out);

// The linkage matrix and the Newick tree describe one tree: ends the process with a
// message for a document whose sequences form several.
void require_one_tree(const ResultModel& tree, const char* format);

// The merges kept under --k or --score (every merge when neither is given).
size_t merges_kept(const ResultModel& tree, const ExportOptions& options);
