// A team of helper threads for a loop of many short parallel steps: the calling thread
// runs the serial work between steps and takes part in every step, the helpers wait for
// the next one. Whether a helper waits spinning follows the gaps between recent steps:
// when the calling thread's serial work has been short, a helper spins through it (up
// to a bound) and joins the next step at once; when it has been long, a helper sleeps in
// the kernel at once instead of spinning through part of it for nothing. It depends on
// no setting of the OpenMP runtime. The calling thread stays outside any parallel
// region, so a fatal error in its serial work ends the run as it would between two
// parallel loops.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

// One step hands out the items 0 ... count-1 in chunks, on demand.
using StepItems = void (*)(void* context, int32_t begin, int32_t end);

class WorkTeam {
public:
    // A team of `threads` threads, the calling one included; the helpers start with the
    // first step.
    explicit WorkTeam(int threads)
        : helpers_(threads > 1 ? threads - 1 : 0), tickets_(std::make_unique<Ticket[]>(helpers_)) {}
    ~WorkTeam();
    WorkTeam(const WorkTeam&) = delete;
    WorkTeam& operator=(const WorkTeam&) = delete;

    int threads() const { return helpers_ + 1; }
    // Runs one step on the whole team and returns when every item is done. Chunks hold
    // at least `chunk` items. A helper that has not joined the step by the time its
    // items are done is not waited for.
    void run_step(StepItems items, void* context, int32_t count, int32_t chunk);

private:
    // A helper's part in the steps: 2e + 1 while it works in step e, 2e once it has
    // left step e or the calling thread has closed step e to it. Joining and closing
    // are exchanges of the same word, so a helper either joins a step before it ends,
    // and is waited for, or never touches it.
    struct alignas(64) Ticket {
        std::atomic<uint32_t> value{0};
    };

    void start_helpers();
    void serve(int helper);
    void wait_for_step(uint32_t seen);
    void take_chunks();
    void close_step(uint32_t step);
    void note_gap_before_step();

    // The word the waiting helpers read, apart from the counters the working threads
    // write, so that a helper back from its chunks does not slow the others' exchanges.
    alignas(64) std::atomic<uint32_t> epoch_{0};  // raised once per step, and at the end
    std::atomic<uint32_t> sleepers_{0};           // helpers asleep on epoch_
    std::atomic<int64_t> spin_nanoseconds_{0};    // how long a helper spins between steps
    alignas(64) std::atomic<int32_t> next_{0};    // first item not yet handed out
    alignas(64) std::atomic<int32_t> done_{0};    // items of the current step done
    std::atomic<uint32_t> leader_asleep_{0};
    alignas(64) int helpers_;
    std::unique_ptr<Ticket[]> tickets_;
    std::vector<std::thread> started_;
    std::atomic<bool> released_{false};  // set once, before the last raise of epoch_
    StepItems items_ = nullptr;
    void* context_ = nullptr;
    int32_t count_ = 0;
    int32_t chunk_ = 1;
    // The calling thread's own: when the last step ended (steady clock, ns; 0 before the
    // first) and the running estimate of the gaps.
    int64_t last_step_end_ = 0;
    int64_t expected_gap_ = 0;
};
