#include "export_run.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/fatal.h"
#include "exports.h"
#include "result_model_reader.h"

namespace {

// Every export needs at least one sequence: an empty list is refused alike by all.
ResultModel read_from(std::FILE* file, const std::string& source, const ResultReading& reading) {
    ResultModel tree = read_result_model(file, source, reading);
    if (tree.sequences.empty()) fatal("Error: %s: the result document's \"sequencelist\" is empty\n", source.c_str());
    return tree;
}

ResultModel read_input(const ExportOptions& options) {
    ResultReading reading;
    reading.track = options.kind == ExportKind::aligned ? (options.track < 0 ? 0 : options.track) : options.track;
    reading.leaf_values = options.kind == ExportKind::aligned || options.kind == ExportKind::profiles;
    reading.cluster_values = options.kind == ExportKind::profiles;
    reading.weights = options.kind == ExportKind::profiles;
    const std::string& path = options.input_path;
    if (path.empty() || path == "-") {
        note_terminal_input("aligncluster-export", "a result document");
        return read_from(stdin, "standard input", reading);
    }
    // Closed on every way out, a fatal error that a harness turns into an exception too.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (file == nullptr) fatal("Error: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
    return read_from(file.get(), path, reading);
}

}  // namespace

int run_export(int argc, char** argv) {
    const ExportOptions options = parse_export_options(argc, argv);
    if (options.table == TableFormat::npy && (options.output_path.empty() || options.output_path == "-") &&
        isatty(STDOUT_FILENO)) {
        fatal("Error: not writing a .npy array to a terminal (use -o FILE or a redirection)\n");
    }
    // Read first: a document that cannot be read leaves an existing output file alone.
    const ResultModel tree = read_input(options);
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
