#include "core/run_stop.h"

#include <atomic>

#include "core/fatal.h"
#include "core/run_state.h"

namespace {

std::atomic<bool> stop_requested{false};
// Not reset with the rest: the harness that raises it clears it around each run, and a
// request raised just before the run's reset must not be lost.
[[maybe_unused]] const bool registered = register_run_state("core/run_stop: the stop request", nullptr);

}  // namespace

void request_run_stop() { stop_requested.store(true, std::memory_order_relaxed); }

void clear_run_stop() { stop_requested.store(false, std::memory_order_relaxed); }

bool run_stop_requested() { return stop_requested.load(std::memory_order_relaxed); }

void leave_run_if_stop_requested() {
    if (run_stop_requested()) fatal_exit();
}
