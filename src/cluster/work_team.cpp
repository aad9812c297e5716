#include "cluster/work_team.h"

#include <chrono>
#include <system_error>

namespace {

// Long enough to span the serial work between two steps of the merge loop (the choice
// of a pair, a merge, two row scans), short enough that a thread with nothing to do
// soon leaves its core.
constexpr std::chrono::microseconds SPIN_BUDGET{60};

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Spins until ready() holds or the budget is spent; true when it holds.
template <typename Ready>
bool spin_until(Ready ready) {
    const auto deadline = std::chrono::steady_clock::now() + SPIN_BUDGET;
    for (;;) {
        for (int k = 0; k < 64; ++k) {
            if (ready()) return true;
            relax();
        }
        if (std::chrono::steady_clock::now() >= deadline) return ready();
    }
}

}  // namespace

WorkTeam::~WorkTeam() {
    if (started_.empty()) return;
    released_ = true;
    epoch_.fetch_add(1);
    if (sleepers_.load() != 0) epoch_.notify_all();
    for (std::thread& helper : started_) helper.join();
}

void WorkTeam::start_helpers() {
    // The helpers read helpers_ only once a step is published: a team that could not
    // start them all runs with those it has.
    try {
        while (static_cast<int>(started_.size()) < helpers_) {
            const int helper = static_cast<int>(started_.size());
            started_.emplace_back([this, helper] { serve(helper); });
        }
    } catch (const std::system_error&) {
        helpers_ = static_cast<int>(started_.size());
    }
}

void WorkTeam::take_chunks() {
    for (;;) {
        const int32_t begin = next_.fetch_add(chunk_, std::memory_order_relaxed);
        if (begin >= count_) return;
        const int32_t end = count_ - begin > chunk_ ? begin + chunk_ : count_;
        items_(context_, begin, end);
        if (done_.fetch_add(end - begin) + (end - begin) == count_ && leader_asleep_.load() != 0) {
            done_.notify_one();
        }
    }
}

void WorkTeam::serve(int helper) {
    std::atomic<uint32_t>& ticket = tickets_[helper].value;
    uint32_t seen = 0;
    for (;;) {
        if (!spin_until([&] { return epoch_.load(std::memory_order_acquire) != seen; })) {
            sleepers_.fetch_add(1);
            while (epoch_.load() == seen) epoch_.wait(seen);
            sleepers_.fetch_sub(1);
        }
        seen = epoch_.load(std::memory_order_acquire);
        if (released_) return;
        uint32_t last = ticket.load();
        if (last == 2 * seen || !ticket.compare_exchange_strong(last, 2 * seen + 1)) continue;  // closed
        take_chunks();
        ticket.store(2 * seen);
        if (leader_asleep_.load() != 0) ticket.notify_one();
    }
}

void WorkTeam::close_step(uint32_t step) {
    for (int h = 0; h < helpers_; ++h) {
        std::atomic<uint32_t>& ticket = tickets_[h].value;
        uint32_t last = ticket.load();
        if (last == 2 * step) continue;
        if (last != 2 * step + 1 && ticket.compare_exchange_strong(last, 2 * step)) continue;
        // Inside the step: every item is done, so it leaves as soon as it runs.
        if (spin_until([&] { return ticket.load() == 2 * step; })) continue;
        leader_asleep_.store(1);
        for (uint32_t t = ticket.load(); t != 2 * step; t = ticket.load()) ticket.wait(t);
        leader_asleep_.store(0);
    }
}

void WorkTeam::run_step(StepItems items, void* context, int32_t count, int32_t chunk) {
    items_ = items;
    context_ = context;
    count_ = count;
    chunk_ = chunk > 0 ? chunk : 1;
    next_.store(0, std::memory_order_relaxed);
    done_.store(0, std::memory_order_relaxed);
    if (helpers_ > 0 && started_.empty()) start_helpers();
    if (helpers_ == 0) {
        take_chunks();
        return;
    }
    const uint32_t step = epoch_.fetch_add(1) + 1;  // publishes the step to the helpers
    if (sleepers_.load() != 0) epoch_.notify_all();
    take_chunks();
    if (!spin_until([&] { return done_.load(std::memory_order_acquire) == count_; })) {
        leader_asleep_.store(1);
        for (int32_t d = done_.load(); d != count_; d = done_.load()) done_.wait(d);
        leader_asleep_.store(0);
    }
    close_step(step);
}
