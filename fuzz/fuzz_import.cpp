// aligncluster-import on arbitrary tables and arrays, with options drawn from the input:
// every input is either refused with a fatal error or turned into a document that is
// UTF-8 and that the tool's own parser and reader accept whole.
//
// Input: two bytes of options, then the table; "\n##\n" starts a weights table, and a
// second one the identifiers file. The first options byte:
//   bits 0-1  the form: .csv, .tsv, .npy, or a name without suffix (guessed)
//   bit 2     --missing skip
//   bits 3-4  the header: detected, --header, --no-header
//   bit 5     column groups (--columns 2-3 --columns 4-9)
//   bit 6     --mirror and --names
//   bit 7     --skip-text
// The second: bits 0-1 --tracks 2, 3 or 4 (0: none), bit 2 --long.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "import_run.h"
#include "input/parse_json.h"
#include "utf8_check.h"

namespace {

std::string folder;

void write_file(const std::string& path, std::string_view bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

std::string read_file(const std::string& path) {
    std::string bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, got);
    std::fclose(file);
    return bytes;
}

[[noreturn]] void finding(const char* what, const std::string& document) {
    std::fprintf(stderr, "%s:\n%.2000s\n", what, document.c_str());
    std::abort();
}

// The inputs' files live in a folder of the process's own, removed when it ends.
void remove_folder() {
    for (const char* name : {"/t.csv", "/t.tsv", "/t.npy", "/t", "/w.csv", "/w.tsv", "/w.npy", "/w", "/ids.txt",
                             "/out.json"}) {
        std::remove((folder + name).c_str());
    }
    rmdir(folder.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char name[] = "/tmp/fuzz-import-XXXXXX";
    if (mkdtemp(name) == nullptr) std::abort();
    folder = name;
    std::atexit(remove_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    harness_init();
    if (size < 2) return 0;
    const unsigned options = data[0], more_options = data[1];
    std::vector<std::string_view> parts;
    std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    for (size_t mark; parts.size() < 2 && (mark = rest.find("\n##\n")) != std::string_view::npos;) {
        parts.push_back(rest.substr(0, mark));
        rest.remove_prefix(mark + 4);
    }
    parts.push_back(rest);

    static const char* const SUFFIXES[] = {".csv", ".tsv", ".npy", ""};
    const std::string suffix = SUFFIXES[options & 3];
    const std::string table = folder + "/t" + suffix, weights = folder + "/w" + suffix;
    const std::string identifiers = folder + "/ids.txt", output = folder + "/out.json";
    write_file(table, parts[0]);
    std::vector<std::string> args = {"aligncluster-import", table};
    if (parts.size() > 1) {
        write_file(weights, parts[1]);
        args.insert(args.end(), {"--weights", weights});
    }
    if (parts.size() > 2) {
        write_file(identifiers, parts[2]);
        args.insert(args.end(), {"--identifiers", identifiers});
    }
    if (options & 4) args.insert(args.end(), {"--missing", "skip"});
    if ((options >> 3 & 3) == 1) args.push_back("--header");
    if ((options >> 3 & 3) >= 2) args.push_back("--no-header");
    if (options & 32) args.insert(args.end(), {"--columns", "2-3", "--columns", "4-9"});
    if (options & 64) args.insert(args.end(), {"--mirror", "--names", (options & 32) ? "a,b" : "a"});
    if (options & 128) args.push_back("--skip-text");
    if (more_options & 3) args.insert(args.end(), {"--tracks", std::to_string(1 + (more_options & 3))});
    if (more_options & 4) args.push_back("--long");
    args.insert(args.end(), {"-o", output});
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    std::string document;
    bool written = false;
    std::remove(output.c_str());
    try {
        written = run_import(static_cast<int>(args.size()), argv.data()) == 0;
    } catch (const RunEnded&) {
        // Refused: the import would have ended with status 1 here.
    }
    if (written) {
        document = read_file(output);
        if (!is_utf8(document)) finding("the document is not UTF-8", document);
        const auto* bytes = reinterpret_cast<const uint8_t*>(document.data());
        const DocumentSize measured = measure_document(bytes, document.size());
        if (!measured.complete) finding("the document is not complete JSON", document);
        // The reader's pools (two records of about 8 KB per track) stay small enough to
        // allocate on every run.
        if (measured.largest_sequencecount * measured.largest_trackcount > 4096) {
            reset_between_runs();
            return 0;
        }
        try {
            if (!feed_document(parse_json, bytes, document.size())) {
                finding("the tool's parser refuses the document", document);
            }
        } catch (const RunEnded&) {
            finding("the tool's reader refuses the document", document);
        }
    }
    reset_between_runs();
    return 0;
}
