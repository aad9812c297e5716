#include "in_process_run.h"

#include <pthread.h>

#include <mutex>

#include "cluster/compute.h"
#include "core/fatal.h"
#include "core/run_stop.h"
#include "core/run_state.h"
#include "core/state.h"
#include "core/stdout_buffer.h"
#include "input/document_input.h"
#include "output/result_writer.h"

namespace {

// The tool's state is process-wide: one run at a time.
std::mutex run_lock;

// A fork waits for the run under way: the child then has the lock free, no run half
// done and no run thread it would lack. (The forking thread holds the lock across the
// fork and so may release it on both sides.)
const int fork_waits_for_runs = pthread_atfork([] { run_lock.lock(); }, [] { run_lock.unlock(); },
                                               [] { run_lock.unlock(); });

// What the run writes, gathered while it lasts. Messages arrive from the scoring
// threads too (progress lines), hence their own lock.
std::string captured_output;
std::string captured_messages;
std::string last_message;
std::mutex messages_lock;

struct RunEnded {};

void take_output(const char* bytes, size_t length) { captured_output.append(bytes, length); }

void take_message(const char* text, size_t length) {
    std::lock_guard<std::mutex> guard(messages_lock);
    captured_messages.append(text, length);
    last_message.assign(text, length);
}

// A fatal error leaves the run by an exception. The scoring loops call nothing that can
// fail; code that can fail inside a parallel region carries the exception out of the
// region itself and throws it again after the join (no exception may cross a region).
[[noreturn]] void leave_run() { throw RunEnded{}; }

// The hooks and a fresh state for the time of one run, undone on every way out (the
// reset unsets the hooks too).
struct RunInProgress {
    RunInProgress() {
        captured_output.clear();
        captured_messages.clear();
        last_message.clear();
        reset_run_state();
        fatal_exit_hook = leave_run;
        stdout_sink = take_output;
        stderr_sink = take_message;
    }
    ~RunInProgress() { reset_run_state(); }
    RunInProgress(const RunInProgress&) = delete;
    RunInProgress& operator=(const RunInProgress&) = delete;
};

std::string without_line_break(std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::string stored_text(const char* field, int capacity) {
    return std::string(field, static_cast<size_t>(stored_text_length(field, capacity)));
}

TrackResult track_result(const Track& track) {
    TrackResult result;
    result.name = stored_text(track.name, TRACK_NAME_BYTES);
    result.values.assign(track.trk, track.trk + track.trk_len);
    result.weights.assign(track.weight, track.weight + track.trk_len);
    result.active = track.active;
    return result;
}

SequenceResult sequence_result(const Sequence& sequence) {
    SequenceResult result;
    result.identifier = stored_text(sequence.identifier, IDENTIFIER_BYTES);
    result.order = sequence.order;
    result.ss1 = sequence.ss1;
    result.ss2 = sequence.ss2;
    result.cutstart = sequence.cutstart;
    result.cutend = sequence.cutend;
    result.treesize = sequence.treesize;
    result.shift = sequence.shift;
    result.alignmentshift = sequence.alignmentshift;
    result.mirrored = sequence.mirrored;
    result.distance = sequence.distance;
    // The layout rule of the pools, as the result writer follows it.
    const int64_t first_track = int64_t{sequence.index} * trackcount;
    for (int32_t t = 0; t < sequence.ntracks; ++t) {
        result.tracks.push_back(track_result(track_mem[first_track + t]));
    }
    return result;
}

RunResult collect_result() {
    RunResult result;
    result.settings = RunSettings{mergeStyle, scoreType, normType, weighting, usemirroring,
                                  cuts, minCommon};
    for (int32_t p = 0; p < sequence_mem_offset; ++p) {
        result.sequences.push_back(sequence_result(sequence_mem[p]));
    }
    return result;
}

}  // namespace

void RunStopSwitch::stop() {
    const std::lock_guard<std::mutex> guard(lock_);
    stopped_ = true;
    if (running_) request_run_stop();
}

// Marks the switch's run as under way for its lifetime, so that stop() reaches the tool
// only then; the tool's request is cleared on both ends.
class RunStopWatch {
public:
    explicit RunStopWatch(RunStopSwitch* stop) : stop_(stop) {
        clear_run_stop();
        if (stop_ == nullptr) return;
        const std::lock_guard<std::mutex> guard(stop_->lock_);
        if (stop_->stopped_) throw RunStopped();
        stop_->running_ = true;
    }
    ~RunStopWatch() {
        if (stop_ != nullptr) {
            const std::lock_guard<std::mutex> guard(stop_->lock_);
            stop_->running_ = false;
        }
        clear_run_stop();
    }
    RunStopWatch(const RunStopWatch&) = delete;
    RunStopWatch& operator=(const RunStopWatch&) = delete;

private:
    RunStopSwitch* stop_;
};

RunResult run_document(const std::string& document, RunStopSwitch* stop) {
    std::lock_guard<std::mutex> guard(run_lock);
    const RunStopWatch watch(stop);
    const RunInProgress run;
    try {
        read_document_text(document.data(), document.size());
        compute();
        output_json();
        stdout_buffer_flush();
    } catch (const RunEnded&) {
        if (run_stop_requested()) throw RunStopped();
        throw RunError(without_line_break(last_message), captured_messages);
    }
    RunResult result = collect_result();
    result.document.swap(captured_output);
    result.messages.swap(captured_messages);
    return result;
}
