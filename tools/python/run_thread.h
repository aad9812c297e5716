// The one thread of the process on which the module's runs take place, made anew in a
// child after fork().
//
// GNU OpenMP keeps a pool of threads for each thread that starts parallel loops, and a
// pool does not survive fork(): the child inherits the pool's bookkeeping but not its
// threads, and its next parallel loop waits for them for ever. So no caller starts the
// loops itself: the run thread does, and owns the pool. A child forgets the parent's run
// thread (with its pool, neither of which it has) and starts a run thread of its own on
// its first run, which starts a pool of its own at full size. One lasting thread rather
// than one per run: its pool and its heap serve every run, as the tool's main thread's
// would, instead of a new heap arena per run holding its freed score matrix.
#pragma once

#include <functional>

// Queues `job` for the run thread and returns at once; jobs run in the order queued.
void hand_to_run_thread(std::function<void()> job);
