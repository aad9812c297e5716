// The team of the merge loop hands out every item of every step exactly once, finishes
// each step before run_step returns, and ends cleanly, whether its helpers spin or sleep
// between steps.
#include "cluster/work_team.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Counts {
    std::vector<std::atomic<int>> hits;
    explicit Counts(int n) : hits(n) {}
};

void count_items(void* context, int32_t begin, int32_t end) {
    Counts* counts = static_cast<Counts*>(context);
    for (int32_t i = begin; i < end; ++i) counts->hits[i].fetch_add(1, std::memory_order_relaxed);
}

struct TeamCase {
    int threads;
    int32_t count;
    int32_t chunk;
    bool pause_between_steps;  // long enough for the helpers to fall asleep
};

TEST(WorkTeam, EveryItemOfEveryStepOnceAndDoneOnReturn) {
    const TeamCase cases[] = {
        {1, 100, 1, false}, {2, 1, 1, false},  {4, 0, 1, false},   {4, 1000, 7, false},
        {5, 37, 1, false},  {3, 500, 64, true}, {8, 3, 1, true},    {6, 10000, 16, false},
    };
    for (const TeamCase& c : cases) {
        SCOPED_TRACE("threads " + std::to_string(c.threads) + " count " + std::to_string(c.count));
        WorkTeam team(c.threads);
        EXPECT_EQ(team.threads(), c.threads);
        Counts counts(c.count);
        const int steps = c.pause_between_steps ? 40 : 400;
        for (int step = 1; step <= steps; ++step) {
            team.run_step(count_items, &counts, c.count, c.chunk);
            for (int32_t i = 0; i < c.count; ++i) {
                ASSERT_EQ(counts.hits[i].load(std::memory_order_relaxed), step) << "item " << i;
            }
            if (c.pause_between_steps) std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
}

// Sleeping helpers wake late for a step the calling thread has finished alone: they must
// never touch it. Each step's items live only until run_step returns, so a late touch
// reads freed memory (the sanitizer build reports it) or counts an item twice.
TEST(WorkTeam, AHelperLateForAStepNeverTouchesIt) {
    for (const int threads : {2, 4, 8}) {
        WorkTeam team(threads);
        for (int step = 0; step < 60; ++step) {
            auto counts = std::make_unique<Counts>(step % 3 == 0 ? 2000 : 1);
            const int32_t count = static_cast<int32_t>(counts->hits.size());
            team.run_step(count_items, counts.get(), count, 1);
            for (int32_t i = 0; i < count; ++i) ASSERT_EQ(counts->hits[i].load(), 1) << "step " << step;
            counts.reset();
            if (step % 2 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
}

}  // namespace
