// The command line of aligncluster-export.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "table_output.h"

enum class ExportKind { linkage, newick, clusters, aligned, profiles };

struct ExportOptions {
    ExportKind kind = ExportKind::linkage;
    std::string input_path;   // empty or "-": standard input
    std::string output_path;  // empty or "-": standard output
    TableFormat table = TableFormat::csv;
    bool has_k = false;
    int64_t k = 0;
    bool has_score = false;
    double score = 0.0;
    int64_t track = -1;               // -1: not given
    std::vector<int64_t> merges;      // merge numbers of chosen clusters
    bool signed_lengths = false;      // newick: branch lengths as plain differences
    bool quote_all = false;           // newick: every label quoted, not just those that need it
    bool monotonic = false;           // linkage: heights that never fall along the merges
    bool tree_order = false;          // aligned: rows in the tree's leaf order
};

extern const char* const EXPORT_USAGE;

// Reads the arguments. --help and --version print and end with status 0; a bad
// argument prints one "Error: ..." line and ends with status 1.
ExportOptions parse_export_options(int argc, char** argv);
