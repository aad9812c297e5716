#include "run_thread.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

struct RunThread {
    std::mutex lock;
    std::condition_variable queued;
    std::deque<std::function<void()>> jobs;
    std::thread thread;

    RunThread() : thread([this] { serve(); }) {}

    [[noreturn]] void serve() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> guard(lock);
                queued.wait(guard, [this] { return !jobs.empty(); });
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job();
        }
    }
};

// Made on the first run; never destroyed, as it serves until the process ends. A forked
// child drops it unused: its thread, lock and condition belong to the parent's threads.
RunThread* run_thread = nullptr;
std::mutex run_thread_lock;

const int child_drops_the_run_thread = pthread_atfork(
    [] { run_thread_lock.lock(); }, [] { run_thread_lock.unlock(); },
    [] {
        run_thread = nullptr;
        run_thread_lock.unlock();
    });

}  // namespace

void hand_to_run_thread(std::function<void()> job) {
    const std::lock_guard<std::mutex> guard(run_thread_lock);
    if (run_thread == nullptr) run_thread = new RunThread;
    {
        const std::lock_guard<std::mutex> queue_guard(run_thread->lock);
        run_thread->jobs.push_back(std::move(job));
    }
    run_thread->queued.notify_one();
}
