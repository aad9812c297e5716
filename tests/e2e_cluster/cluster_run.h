// Helpers for whole clustering runs through the built tool: documents built from tables
// of values, standard error split into its parts, and fields read back with jq.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_tool.h"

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
        sequences.push_back({"s" + std::to_string(i), {TrackSpec{values[i], {}, 1}}});
    }
    return sequences;
}

inline std::string number_text(double v) {
    std::ostringstream text;
    text.precision(9);
    text << v;
    return text.str();
}

// settings: the top-level members before the counts, e.g. "\"usemirroring\":1,".
inline std::string make_document(const std::vector<SequenceSpec>& sequences,
                                 const std::string& settings = "") {
    const size_t tracks = sequences.empty() ? 1 : sequences[0].tracks.size();
    std::string doc = "{" + settings + "\"sequencecount\":" + std::to_string(sequences.size()) +
                      ",\"trackcount\":" + std::to_string(tracks) + ",\"sequencelist\":[";
    for (size_t s = 0; s < sequences.size(); ++s) {
        if (s > 0) doc += ",";
        doc += "{\"identifier\":\"" + sequences[s].identifier + "\",\"tracks\":[";
        for (size_t t = 0; t < sequences[s].tracks.size(); ++t) {
            const TrackSpec& track = sequences[s].tracks[t];
            if (t > 0) doc += ",";
            doc += "{\"name\":\"t" + std::to_string(t) + "\",\"active\":" +
                   std::to_string(track.active) + ",\"trk\":[";
            for (size_t i = 0; i < track.values.size(); ++i) {
                if (i > 0) doc += ',';
                doc += number_text(track.values[i]);
            }
            doc += "],\"weight\":[";
            for (size_t i = 0; i < track.values.size(); ++i) {
                const double w = track.weights.empty() ? 1.0 : track.weights[i];
                if (i > 0) doc += ',';
                doc += number_text(w);
            }
            doc += "]}";
        }
        doc += "]}";
    }
    return doc + "]}";
}

// Standard error of a run with the progress lines of the all-pairs fill, which threads
// print in any order, taken out and sorted.
struct SplitErr {
    std::string before;                  // up to and including "Calculating ... scores...\n"
    std::vector<std::string> fill;       // the progress lines of the fill, sorted
    std::string after;                   // from "done\n" on, the time masked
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
    std::istringstream lines(err.substr(fill_start + calculating.size(),
                                        done - fill_start - calculating.size()));
    for (std::string line; std::getline(lines, line);) split.fill.push_back(line + "\n");
    std::sort(split.fill.begin(), split.fill.end());
    split.after = mask_processing_time(err.substr(done));
    return split;
}

// Two runs alike: status, standard output byte for byte, standard error but for the
// order of the fill's progress lines and the processing time.
inline void expect_same_run(const ToolResult& a, const ToolResult& b) {
    EXPECT_EQ(a.status, b.status);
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
