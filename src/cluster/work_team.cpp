#include "cluster/work_team.h"

#include <chrono>
#include <system_error>

namespace {

// How long the calling thread spins for the last chunks of a step, and for a helper
// leaving it, before it sleeps: chunks are short.
constexpr int64_t LEADER_SPIN_NANOSECONDS = 60000;

// The longest gap between steps that a helper spins through; after a longer one it
// sleeps and the next step wakes it.
constexpr int64_t LONGEST_SPUN_GAP_NANOSECONDS = 120000;
// The estimate of the gap before the first one is seen: about the serial work of a merge.
constexpr int64_t FIRST_GAP_NANOSECONDS = 40000;
// A single gap counts for at most this much in the estimate, so that one long pause of
// the calling thread (it lost its core, or ran a few updates alone) makes the helpers
// sleep for a few steps, not for many.
constexpr int64_t LONGEST_COUNTED_GAP_NANOSECONDS = 4 * LONGEST_SPUN_GAP_NANOSECONDS;

int64_t steady_nanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Spins until ready() holds or `budget` nanoseconds are spent; true when it holds.
template <typename Ready>
bool spin_until(Ready ready, int64_t budget) {
    if (budget <= 0) return ready();
    const int64_t deadline = steady_nanoseconds() + budget;
    for (;;) {
        for (int k = 0; k < 64; ++k) {
            if (ready()) return true;
            relax();
        }
        if (steady_nanoseconds() >= deadline) return ready();
    }
}

// How long a helper spins for the next step after the recent gaps between steps, whose
// running estimate is `expected_gap`: LONGEST_SPUN_GAP_NANOSECONDS, or 0 (sleep at once)
// when the estimate is longer. Not a margin over the estimate: the gaps have a long tail
// (a merge whose record takes a fresh huge page, a calling thread that lost its core for
// a moment), and a helper that falls asleep in one joins the next step tens of
// microseconds late, after the calling thread's wake-up call; spinning on to the bound
// costs only in the gaps that outlast the estimate, which are few.
int64_t spin_nanoseconds_for_gap(int64_t expected_gap) {
    return expected_gap > LONGEST_SPUN_GAP_NANOSECONDS ? 0 : LONGEST_SPUN_GAP_NANOSECONDS;
}

// The size of the chunk that starts at item `begin` of `count`: a share of the items
// left that shrinks as they run out, so that the last chunks, whose end every thread
// waits for, are short; never below `least` (and never beyond the items left).
int32_t chunk_at(int32_t begin, int32_t count, int32_t least, int threads) {
    const int32_t left = count - begin;
    if (left <= 0) return 0;
    // Half of an equal share of what is left: a helper that joins late still finds
    // work, and the chunks at the end are `least` long.
    int32_t size = left / (2 * (threads > 0 ? threads : 1));
    if (size < least) size = least;
    return size < left ? size : left;
}

}  // namespace

WorkTeam::~WorkTeam() {
    if (started_.empty()) return;
    released_.store(true, std::memory_order_relaxed);
    epoch_.fetch_add(1);
    if (sleepers_.load() != 0) epoch_.notify_all();
    for (std::thread& helper : started_) helper.join();
}

void WorkTeam::start_helpers() {
    // The helpers read helpers_ only once a step is published: a team that could not
    // start them all runs with those it has.
    expected_gap_ = FIRST_GAP_NANOSECONDS;
    spin_nanoseconds_.store(spin_nanoseconds_for_gap(expected_gap_), std::memory_order_relaxed);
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
    int32_t begin = next_.load(std::memory_order_relaxed);
    for (;;) {
        const int32_t size = chunk_at(begin, count_, chunk_, helpers_ + 1);
        if (size == 0) return;
        if (!next_.compare_exchange_weak(begin, begin + size, std::memory_order_relaxed)) continue;
        items_(context_, begin, begin + size);
        if (done_.fetch_add(size) + size == count_ && leader_asleep_.load() != 0) done_.notify_one();
        begin = next_.load(std::memory_order_relaxed);
    }
}

void WorkTeam::wait_for_step(uint32_t seen) {
    const int64_t budget = spin_nanoseconds_.load(std::memory_order_relaxed);
    if (spin_until([&] { return epoch_.load(std::memory_order_acquire) != seen; }, budget)) return;
    sleepers_.fetch_add(1);
    while (epoch_.load() == seen) epoch_.wait(seen);
    sleepers_.fetch_sub(1);
}

void WorkTeam::serve(int helper) {
    std::atomic<uint32_t>& ticket = tickets_[helper].value;
    uint32_t seen = 0;
    for (;;) {
        wait_for_step(seen);
        seen = epoch_.load(std::memory_order_acquire);
        if (released_.load(std::memory_order_relaxed)) return;
        uint32_t last = ticket.load();
        // Closed to this step or to a later one: the calling thread may have run several
        // steps alone since `seen` was read, and a ticket closed to step e + 1 must not
        // let the helper into step e, where nobody would wait for it.
        if (last >= 2 * seen || !ticket.compare_exchange_strong(last, 2 * seen + 1)) continue;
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
        if (spin_until([&] { return ticket.load() == 2 * step; }, LEADER_SPIN_NANOSECONDS)) continue;
        leader_asleep_.store(1);
        for (uint32_t t = ticket.load(); t != 2 * step; t = ticket.load()) ticket.wait(t);
        leader_asleep_.store(0);
    }
}

void WorkTeam::note_gap_before_step() {
    const int64_t now = steady_nanoseconds();
    if (last_step_end_ != 0) {
        int64_t gap = now - last_step_end_;
        if (gap > LONGEST_COUNTED_GAP_NANOSECONDS) gap = LONGEST_COUNTED_GAP_NANOSECONDS;
        expected_gap_ = (3 * expected_gap_ + gap) / 4;
    }
    // Read by the helpers when this step is done; published with it.
    spin_nanoseconds_.store(spin_nanoseconds_for_gap(expected_gap_), std::memory_order_relaxed);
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
    note_gap_before_step();
    const uint32_t step = epoch_.fetch_add(1) + 1;  // publishes the step to the helpers
    if (sleepers_.load() != 0) epoch_.notify_all();
    take_chunks();
    if (!spin_until([&] { return done_.load(std::memory_order_acquire) == count_; }, LEADER_SPIN_NANOSECONDS)) {
        leader_asleep_.store(1);
        for (int32_t d = done_.load(); d != count_; d = done_.load()) done_.wait(d);
        leader_asleep_.store(0);
    }
    close_step(step);
    last_step_end_ = steady_nanoseconds();
}
