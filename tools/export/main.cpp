// aligncluster-export: writes a result document of aligncluster as a linkage matrix,
// a Newick tree, flat clusters, aligned rows or cluster profiles.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/fatal.h"
#include "exports.h"

namespace {

ResultTree read_input(const ExportOptions& options) {
    TrackSelection keep;
    keep.track = options.kind == ExportKind::aligned ? (options.track < 0 ? 0 : options.track) : options.track;
    keep.leaves = options.kind == ExportKind::aligned || options.kind == ExportKind::profiles;
    keep.clusters = options.kind == ExportKind::profiles;
    const std::string& path = options.input_path;
    if (path.empty() || path == "-") {
        note_terminal_input("aligncluster-export", "a result document");
        return read_result_tree(stdin, "standard input", keep);
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) fatal("Error: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
    ResultTree tree = read_result_tree(file, path, keep);
    std::fclose(file);
    return tree;
}

}  // namespace

int main(int argc, char** argv) {
    const ExportOptions options = parse_export_options(argc, argv);
    if (options.table == TableFormat::npy && (options.output_path.empty() || options.output_path == "-") &&
        isatty(STDOUT_FILENO)) {
        fatal("Error: not writing a .npy array to a terminal (use -o FILE or a redirection)\n");
    }
    // Read first: a document that cannot be read leaves an existing output file alone.
    const ResultTree tree = read_input(options);
    OutputFile out(options.output_path);
    switch (options.kind) {
        case ExportKind::linkage: export_linkage(tree, options, out); break;
        case ExportKind::newick: export_newick(tree, options, out); break;
        case ExportKind::clusters: export_clusters(tree, options, out); break;
        case ExportKind::aligned: export_aligned(tree, options, out); break;
        case ExportKind::profiles: export_profiles(tree, options, out); break;
    }
    out.finish();
    return 0;
}
