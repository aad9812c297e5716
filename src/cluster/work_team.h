// A team of helper threads for a loop of many short parallel steps: the calling thread
// runs the serial work between steps and takes part in every step, the helpers wait for
// the next one. A wait spins for a few tens of microseconds (a step that follows soon
// costs no wake-up) and then sleeps in the kernel, so that waiting threads leave their
// cores to other work; it depends on no setting of the OpenMP runtime. The calling
// thread stays outside any parallel region, so a fatal error in its serial work ends
// the run as it would between two parallel loops.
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
    // Runs one step on the whole team and returns when every item is done. A helper
    // that has not joined the step by the time its items are done is not waited for.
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
    void take_chunks();
    void close_step(uint32_t step);

    std::atomic<uint32_t> epoch_{0};      // raised once per step, and at the end
    std::atomic<uint32_t> sleepers_{0};   // helpers asleep on epoch_
    std::atomic<int32_t> next_{0};        // first item not yet handed out
    std::atomic<int32_t> done_{0};        // items of the current step done
    std::atomic<uint32_t> leader_asleep_{0};
    int helpers_;
    std::unique_ptr<Ticket[]> tickets_;
    std::vector<std::thread> started_;
    bool released_ = false;
    StepItems items_ = nullptr;
    void* context_ = nullptr;
    int32_t count_ = 0;
    int32_t chunk_ = 1;
};
