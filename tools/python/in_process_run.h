// One run of the clustering tool inside the calling process: a document text in, the
// result document and everything the tool left in its pools out. Runs are serialised
// (the tool's state is process-wide) and the state is reset before and after each.
#pragma once

#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

struct TrackResult {
    std::string name;
    std::vector<float> values;   // trk[0 .. trk_len-1]
    std::vector<float> weights;  // weight[0 .. trk_len-1], as the result document lists them
    int active = 0;
};

struct SequenceResult {
    std::string identifier;
    int32_t order = 0, ss1 = 0, ss2 = 0, cutstart = 0, cutend = 0, treesize = 0;
    int32_t shift = 0, alignmentshift = 0;
    int mirrored = 0;
    float distance = 0.0f;
    std::vector<TrackResult> tracks;
};

struct RunSettings {
    int32_t mergeStyle = 0, scoreStyle = 0, normalization = 0, weighting = 0, usemirroring = 0;
    float cuts = 0.0f, minCommon = 0.0f;
};

struct RunResult {
    std::string document;   // standard output: "null" lines, then the result document
    std::string messages;   // what the tool would have written on standard error
    RunSettings settings;
    std::vector<SequenceResult> sequences;  // every Sequence of the pool, in position order
};

// A fatal error of the run: what() is the tool's message without its line break, and
// messages() everything written on standard error up to and including it.
class RunError : public std::runtime_error {
public:
    RunError(const std::string& message, std::string messages)
        : std::runtime_error(message), messages_(std::move(messages)) {}
    const std::string& messages() const { return messages_; }

private:
    std::string messages_;
};

// Stops one run from another thread: a run not yet begun never begins, a run under way
// ends at its next poll. It reaches only the run it was given to, never another
// caller's run that holds the tool meanwhile.
class RunStopSwitch {
public:
    void stop();

private:
    friend class RunStopWatch;
    std::mutex lock_;
    bool stopped_ = false;
    bool running_ = false;
};

// Thrown by run_document when its run was stopped.
class RunStopped : public std::runtime_error {
public:
    RunStopped() : std::runtime_error("run stopped") {}
};

// Reads the document as the tool reads standard input, clusters, writes the result
// document. Throws RunError where the tool would end with status 1, RunStopped where
// `stop` stopped it. A fork waits for a run under way, so that the child finds the tool
// free and its state whole.
RunResult run_document(const std::string& document, RunStopSwitch* stop = nullptr);
