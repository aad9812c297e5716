// The bad-input table's rows and how a row is checked: the tool's standard output,
// standard error (the "Processing time" number masked) and exit status, all exactly.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "limits/limited_run.h"
#include "support/run_tool.h"

struct BadInputCase {
    const char* what;
    std::string input;
    std::string out;
    std::string err;
    int status;
    std::vector<std::string> args = {};
};

inline void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.what; }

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

inline void expect_exact_run(const BadInputCase& c) {
    const ToolResult result = run_tool(c.input, {.args = c.args, .env = {}});
    EXPECT_EQ(result.out, c.out) << c.what;
    EXPECT_EQ(mask_processing_time(without_refusal_notes(result.err)), c.err) << c.what;
    EXPECT_EQ(result.status, c.status) << c.what;
}

inline std::string syntax_error_at(long long byte) {
    return "JSON_parser_char: syntax error, byte " + std::to_string(byte) + "\n";
}

inline const std::string END_SYNTAX_ERROR = "JSON_parser_end: syntax error\n";

// The settings part of the result document; each argument as the writer prints it.
inline std::string settings_json(const std::string& mergeStyle = "1", const std::string& scoreStyle = "1",
                                 const std::string& normalization = "3", const std::string& weighting = "1",
                                 const std::string& usemirroring = "0", const std::string& cuts = "0.066660",
                                 const std::string& minCommon = "0.200000") {
    return "{\"mergeStyle\":" + mergeStyle + ",\"scoreStyle\":" + scoreStyle +
           ",\"normalization\":" + normalization + ",\"weighting\":" + weighting +
           ",\"usemirroring\":" + usemirroring + ",\"cuts\":" + cuts + ",\"minCommon\":" + minCommon;
}

inline const std::string EMPTY_RESULT = settings_json() + ",\"sequencelist\":[]}";

// Standard error of a run that makes no cluster: n is -1, 0 or 1.
inline std::string no_cluster_log(int n, int tracks, int longest) {
    return "Sequences: " + std::to_string(n) + "\nTracks: " + std::to_string(tracks) +
           "\nLongest track length in input sequences: " + std::to_string(longest) +
           "\n\nCalculating 0 scores...\n" + (n == 1 ? "Progress: 0%\n" : "") +
           "done\n\nMerging " + std::to_string(n) +
           " sequences and calculating scores\nProcessing time: N (ms)\n";
}

// The input sequence of a one-sequence result, after the settings.
inline std::string one_sequence_result(const std::string& settings, const std::string& tracks,
                                       const std::string& identifier = "",
                                       const std::string& mirrored = "0",
                                       const std::string& alignmentshift = "0") {
    return settings + ",\"sequencelist\":[{\"identifier\":\"" + identifier + "\",\"tracks\":[" + tracks +
           "],\"order\":-1,\"ss1\":-1,\"ss2\":-1,\"cutstart\":0,\"cutend\":0,\"treesize\":1,"
           "\"distance\":0.000000,\"mirrored\":" + mirrored + ",\"shift\":0,\"alignmentshift\":" +
           alignmentshift + "}]}";
}

inline std::string track_json(const std::string& trk, const std::string& weight,
                              const std::string& active = "1", const std::string& name = "") {
    return "{\"name\":\"" + name + "\",\"trk\":[" + trk + "],\"weight\":[" + weight +
           "],\"active\":" + active + "}";
}

// A one-sequence, one-track document around the given members.
inline std::string one_track(const std::string& top_members, const std::string& sequence_members,
                             const std::string& track_members) {
    return "{\"sequencecount\":1,\"trackcount\":1" + top_members + ",\"l\":[{" + sequence_members +
           (sequence_members.empty() ? "" : ",") + "\"tracks\":[{" + track_members + "}]}]}";
}
