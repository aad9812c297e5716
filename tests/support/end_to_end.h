// What the end-to-end suites share: the documents they build, the streams they expect,
// one case type with its runner, and the helpers of whole clustering runs. The built
// tool runs through support/run_tool.h.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_tool.h"

// ---- documents ------------------------------------------------------------------

// A one-sequence, one-track document around the given members; top_members start with
// a comma.
inline std::string one_track(const std::string& top_members, const std::string& sequence_members,
                             const std::string& track_members) {
    return "{\"sequencecount\":1,\"trackcount\":1" + top_members + ",\"l\":[{" + sequence_members +
           (sequence_members.empty() ? "" : ",") + "\"tracks\":[{" + track_members + "}]}]}";
}

struct TrackSpec {
    std::vector<double> values;
    std::vector<double> weights;  // empty: weight 1 for every value
    int active = 1;
};

struct SequenceSpec {
    std::string identifier;
    std::vector<TrackSpec> tracks;
};

// One-track sequences of the given values, named s0, s1, ...
inline std::vector<SequenceSpec> one_track_sequences(const std::vector<std::vector<double>>& values) {
    std::vector<SequenceSpec> sequences;
    for (size_t i = 0; i < values.size(); ++i) {
        std::string identifier = "s";  // appended, not "s" + ...: GCC 12 warns falsely there
        identifier += std::to_string(i);
        sequences.push_back({identifier, {TrackSpec{values[i], {}, 1}}});
    }
    return sequences;
}

inline std::string number_text(double v) {
    std::ostringstream text;
    text.precision(9);
    text << v;
    return text.str();
}

// Tracks named t0, t1, ...; settings: the top-level members before the counts, e.g.
// "\"usemirroring\":1,".
inline std::string make_document(const std::vector<SequenceSpec>& sequences, const std::string& settings = "") {
    const size_t tracks = sequences.empty() ? 1 : sequences[0].tracks.size();
    std::string doc = "{" + settings + "\"sequencecount\":" + std::to_string(sequences.size()) +
                      ",\"trackcount\":" + std::to_string(tracks) + ",\"sequencelist\":[";
    for (size_t s = 0; s < sequences.size(); ++s) {
        if (s > 0) doc += ",";
        doc += "{\"identifier\":\"" + sequences[s].identifier + "\",\"tracks\":[";
        for (size_t t = 0; t < sequences[s].tracks.size(); ++t) {
            const TrackSpec& track = sequences[s].tracks[t];
            if (t > 0) doc += ",";
            doc += "{\"name\":\"t" + std::to_string(t) + "\",\"active\":" + std::to_string(track.active) +
                   ",\"trk\":[";
            for (size_t i = 0; i < track.values.size(); ++i) {
                if (i > 0) doc += ',';
                doc += number_text(track.values[i]);
            }
            doc += "],\"weight\":[";
            for (size_t i = 0; i < track.values.size(); ++i) {
                if (i > 0) doc += ',';
                doc += number_text(track.weights.empty() ? 1.0 : track.weights[i]);
            }
            doc += "]}";
        }
        doc += "]}";
    }
    return doc + "]}";
}

// ---- result documents -----------------------------------------------------------

// The settings part of the result document; each argument as the writer prints it.
inline std::string settings_json(const std::string& mergeStyle = "1", const std::string& scoreStyle = "1",
                                 const std::string& normalization = "3", const std::string& weighting = "1",
                                 const std::string& usemirroring = "0", const std::string& cuts = "0.066660",
                                 const std::string& minCommon = "0.200000") {
    return "{\"mergeStyle\":" + mergeStyle + ",\"scoreStyle\":" + scoreStyle + ",\"normalization\":" +
           normalization + ",\"weighting\":" + weighting + ",\"usemirroring\":" + usemirroring +
           ",\"cuts\":" + cuts + ",\"minCommon\":" + minCommon;
}

// The whole result of a run with the default settings and no sequences.
inline const std::string EMPTY_RESULT = settings_json() + ",\"sequencelist\":[]}";

// The input sequence of a one-sequence result, after the settings.
inline std::string one_sequence_result(const std::string& settings, const std::string& tracks,
                                       const std::string& identifier = "", const std::string& mirrored = "0",
                                       const std::string& alignmentshift = "0") {
    return settings + ",\"sequencelist\":[{\"identifier\":\"" + identifier + "\",\"tracks\":[" + tracks +
           "],\"order\":-1,\"ss1\":-1,\"ss2\":-1,\"cutstart\":0,\"cutend\":0,\"treesize\":1,"
           "\"distance\":0.000000,\"mirrored\":" +
           mirrored + ",\"shift\":0,\"alignmentshift\":" + alignmentshift + "}]}";
}

inline std::string track_json(const std::string& trk, const std::string& weight, const std::string& active = "1",
                              const std::string& name = "") {
    return "{\"name\":\"" + name + "\",\"trk\":[" + trk + "],\"weight\":[" + weight + "],\"active\":" + active +
           "}";
}

// ---- standard error -------------------------------------------------------------

inline std::string syntax_error_at(long long byte) {
    return "JSON_parser_char: syntax error, byte " + std::to_string(byte) + "\n";
}

inline const std::string END_SYNTAX_ERROR = "JSON_parser_end: syntax error\n";

// "Error allocating %zu bytes for <what>!\n" for a request of `records` records of
// `size` bytes, a signed 64-bit product shown unsigned.
inline std::string allocation_error(int64_t records, uint64_t size, const char* what) {
    const uint64_t bytes = static_cast<uint64_t>(records) * size;
    return "Error allocating " + std::to_string(bytes) + " bytes for " + what + "!\n";
}

// Standard error of a run that makes no cluster: n is -1, 0 or 1 (the time masked).
inline std::string no_cluster_log(int n, int tracks, int longest) {
    return "Sequences: " + std::to_string(n) + "\nTracks: " + std::to_string(tracks) +
           "\nLongest track length in input sequences: " + std::to_string(longest) + "\n\nCalculating 0 scores...\n" +
           (n == 1 ? "Progress: 0%\n" : "") + "done\n\nMerging " + std::to_string(n) +
           " sequences and calculating scores\nProcessing time: N (ms)\n";
}

// The sanitizer build notes every allocation it refuses (the tool then reports the
// failure itself); the note is no finding and not the tool's output.
inline std::string without_refusal_notes(const std::string& err) {
#if defined(__SANITIZE_ADDRESS__)
    // Lines of the form "==PID==WARNING: AddressSanitizer failed to allocate 0x... bytes".
    const std::string marker = "==WARNING: AddressSanitizer failed to allocate 0x";
    std::string kept;
    for (size_t start = 0; start < err.size();) {
        size_t end = err.find('\n', start);
        end = end == std::string::npos ? err.size() : end + 1;
        const std::string line = err.substr(start, end - start);
        const bool note = line.rfind("==", 0) == 0 && line.find(marker) != std::string::npos;
        if (!note) kept += line;
        start = end;
    }
    return kept;
#else
    return err;
#endif
}

// ---- the case type and its runner -------------------------------------------------

// A run checked exactly: standard output, standard error (the processing time masked)
// and exit status.
struct RunCase {
    const char* what;
    std::string input;
    std::string out;
    std::string err;
    int status;
    std::vector<std::string> args = {};
};

inline void PrintTo(const RunCase& c, std::ostream* os) { *os << c.what; }

inline void expect_run(const RunCase& c) {
    const ToolResult result = run_tool(c.input, {.args = c.args, .env = {}});
    EXPECT_EQ(result.out, c.out) << c.what;
    EXPECT_EQ(mask_processing_time(without_refusal_notes(result.err)), c.err) << c.what;
    EXPECT_EQ(result.status, c.status) << c.what;
}

// ---- runs under an address-space limit --------------------------------------------

// A sanitized build reserves its shadow memory at start and cannot run under a limit on
// the address space.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool ADDRESS_SPACE_LIMITS_WORK = false;
#else
inline constexpr bool ADDRESS_SPACE_LIMITS_WORK = true;
#endif

// The tool within `bytes` of address space. Thread stacks count against the limit: a
// fixed team of two keeps it machine-independent.
inline ToolOptions address_space_limit(rlim_t bytes) {
    ToolOptions options;
    options.address_space_bytes = bytes;
    options.env = {{"OMP_NUM_THREADS", "2"}};
    return options;
}

// ---- whole clustering runs --------------------------------------------------------

// Runs the tool. Worker threads wait passively between the loops: with the runtime's
// default of spinning, a machine busy with other tests makes every loop wait for
// descheduled spinners. threads 0 keeps the runtime's default team size.
inline ToolResult run_cluster(const std::string& input, int threads = 0,
                              const std::string& binary = ALIGNCLUSTER_BINARY) {
    ToolOptions options;
    options.binary = binary;
    options.env = {{"OMP_WAIT_POLICY", "passive"}};
    if (threads > 0) options.env.push_back({"OMP_NUM_THREADS", std::to_string(threads)});
    return run_tool(input, options);
}

// The thread counts every whole run is repeated with.
inline const std::vector<int>& thread_counts() {
    static const std::vector<int> counts = {1, 2, 7};
    return counts;
}

// Standard error of a run with the progress lines of the all-pairs fill, which threads
// print in any order, taken out and sorted.
struct SplitErr {
    std::string before;             // up to and including "Calculating ... scores...\n"
    std::vector<std::string> fill;  // the progress lines of the fill, sorted
    std::string after;              // from "done\n" on, the time masked
};

inline SplitErr split_err(const std::string& err) {
    SplitErr split;
    const std::string calculating = " scores...\n";
    const size_t fill_start = err.find(calculating);
    const size_t done = err.find("done\n\n");
    if (fill_start == std::string::npos || done == std::string::npos || done < fill_start) {
        split.before = err;
        return split;
    }
    split.before = err.substr(0, fill_start + calculating.size());
    std::istringstream lines(err.substr(fill_start + calculating.size(), done - fill_start - calculating.size()));
    for (std::string line; std::getline(lines, line);) split.fill.push_back(line + "\n");
    std::sort(split.fill.begin(), split.fill.end());
    split.after = mask_processing_time(err.substr(done));
    return split;
}

// Two runs alike: status, standard output byte for byte, standard error but for the
// order of the fill's progress lines and the processing time.
inline void expect_same_run(const ToolResult& a, const ToolResult& b) {
    // A run that ends otherwise may have written the same standard error as the other
    // (a launcher's process that ends without a word): both are shown whole, as they came.
    EXPECT_EQ(a.status, b.status) << "standard error of the first run (status " << a.status << "):\n"
                                  << a.err << "\nstandard error of the second run (status " << b.status
                                  << "):\n"
                                  << b.err;
    EXPECT_TRUE(a.out == b.out) << "standard output differs";
    const SplitErr ea = split_err(a.err), eb = split_err(b.err);
    EXPECT_EQ(ea.before, eb.before);
    EXPECT_EQ(ea.fill, eb.fill);
    EXPECT_EQ(ea.after, eb.after);
}

inline std::vector<std::string> progress_lines(const std::vector<int>& values) {
    std::vector<std::string> lines;
    for (int v : values) lines.push_back("Progress: " + std::to_string(v) + "%\n");
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Runs jq with `filter` (compact output) on a result document.
inline std::string jq(const std::string& document, const std::string& filter) {
    ToolOptions options;
    options.binary = "/usr/bin/jq";
    options.args = {"-c", filter};
    const ToolResult result = run_tool(document, options);
    if (result.status != 0) return "jq failed: " + result.err;
    std::string out = result.out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

inline bool is_valid_json(const std::string& document) {
    ToolOptions options;
    options.binary = "/usr/bin/jq";
    options.args = {"-e", "."};
    return run_tool(document, options).status == 0;
}
