// Shared pieces of the end-to-end tests of reading, writing and the program run.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/records.h"
#include "support/run_tool.h"

// The settings part of the result document with the default settings.
inline const std::string DEFAULT_SETTINGS =
    "{\"mergeStyle\":1,\"scoreStyle\":1,\"normalization\":3,\"weighting\":1,\"usemirroring\":0,"
    "\"cuts\":0.066660,\"minCommon\":0.200000";

// The whole result document of a run with default settings and no sequences.
inline const std::string EMPTY_DOCUMENT = DEFAULT_SETTINGS + ",\"sequencelist\":[]}";

inline const std::string PROCESSING_TIME = "Processing time: N (ms)\n";

// Standard error with the varying number of the processing time masked. The lines the
// clustering run writes before it (counts, progress) are its own tests' concern and
// are dropped here.
inline std::string masked_stderr(const std::string& err) {
    const std::string masked = mask_processing_time(err);
    const size_t at = masked.find(PROCESSING_TIME);
    return at == std::string::npos ? masked : masked.substr(at);
}

// The text of "Error allocating %zu bytes for <what>!\n" for a request of `records`
// records of `size` bytes, as a signed 64-bit product shown unsigned.
inline std::string allocation_error(int64_t records, uint64_t size, const char* what) {
    const uint64_t bytes = static_cast<uint64_t>(records) * size;
    return "Error allocating " + std::to_string(bytes) + " bytes for " + what + "!\n";
}

struct RunCase {
    const char* what;
    std::string input;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
};

inline void PrintTo(const RunCase& c, std::ostream* os) { *os << c.what; }

inline void expect_run(const RunCase& c) {
    const ToolResult result = run_tool(c.input, {.args = c.args, .env = {}});
    EXPECT_EQ(result.out, c.out) << c.what;
    EXPECT_EQ(masked_stderr(result.err), c.err) << c.what;
    EXPECT_EQ(result.status, c.status) << c.what;
}

// A document of one sequence with one track, around the given sequence and track members.
inline std::string one_track_document(const std::string& sequence_members,
                                      const std::string& track_members) {
    return "{\"sequencecount\":1,\"trackcount\":1,\"sequencelist\":[{" + sequence_members +
           (sequence_members.empty() ? "" : ",") + "\"tracks\":[{" + track_members + "}]}]}";
}

// The result document of a run on such a document: one input sequence.
inline std::string one_track_result(const std::string& identifier, const std::string& track,
                                    const std::string& settings = DEFAULT_SETTINGS) {
    return settings + ",\"sequencelist\":[{\"identifier\":\"" + identifier +
           "\",\"tracks\":[" + track +
           "],\"order\":-1,\"ss1\":-1,\"ss2\":-1,\"cutstart\":0,\"cutend\":0,\"treesize\":1,"
           "\"distance\":0.000000,\"mirrored\":0,\"shift\":0,\"alignmentshift\":0}]}";
}
