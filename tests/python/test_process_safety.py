"""Runs survive fork() and stop on Ctrl-C. Every wait is bounded, so that a hang fails
the test instead of stalling it."""
import ctypes
import gc
import multiprocessing
import os
import signal
import threading
import time

import numpy as np
import pytest

import aligncluster

HANG_LIMIT = 60  # seconds; far beyond any of these runs


def small_input(seed):
    return np.random.default_rng(seed).normal(size=(40, 2, 30))


def result_bytes(seed):
    return aligncluster.cluster(small_input(seed), usemirroring=1).to_json(as_bytes=True)


def wait_for_child(pid):
    """The child's exit status; kills it and fails when it has not ended in time."""
    deadline = time.monotonic() + HANG_LIMIT
    while time.monotonic() < deadline:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return os.waitstatus_to_exitcode(status)
        time.sleep(0.02)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    pytest.fail("the forked child's run did not end")


def run_in_forked_child(seed):
    """Forks; the child runs and sends its result document back through a pipe."""
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:
        status = 1
        try:
            os.close(read_end)
            with os.fdopen(write_end, "wb") as pipe:
                pipe.write(result_bytes(seed))
            status = 0
        finally:
            os._exit(status)
    os.close(write_end)
    with os.fdopen(read_end, "rb") as pipe:
        sent = pipe.read()
    return wait_for_child(pid), sent


def test_a_forked_child_runs_after_the_parent_ran():
    expected = result_bytes(1)  # the parent's threads are started first
    status, sent = run_in_forked_child(1)
    assert status == 0 and sent == expected
    assert result_bytes(1) == expected  # and the parent goes on


def peak_thread_count(run):
    """The most threads the process had while `run` ran, sampled every few milliseconds."""
    peak, running = [0], [True]

    def watch():
        while running[0]:
            peak[0] = max(peak[0], len(os.listdir("/proc/self/task")))
            time.sleep(0.002)

    watcher = threading.Thread(target=watch)
    watcher.start()
    try:
        run()
    finally:
        running[0] = False
        watcher.join()
    return peak[0]


def test_a_forked_childs_run_has_threads_as_the_parents_does():
    values = np.random.default_rng(5).normal(size=(300, 200))
    in_parent = peak_thread_count(lambda: aligncluster.cluster(values))
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:
        status = 1
        try:
            os.write(write_end, b"%d" % peak_thread_count(lambda: aligncluster.cluster(values)))
            status = 0
        finally:
            os._exit(status)
    os.close(write_end)
    in_child = int(os.read(read_end, 64) or b"0")
    os.close(read_end)
    assert wait_for_child(pid) == 0
    # The caller, the watcher and the run thread, then the scoring threads.
    assert in_child >= min(in_parent, 4)


def test_a_fork_during_another_threads_run_waits_for_it():
    long_input = np.random.default_rng(3).normal(size=(400, 200))
    finished = []
    runner = threading.Thread(target=lambda: finished.append(aligncluster.cluster(long_input).n))
    runner.start()
    time.sleep(0.05)
    expected = result_bytes(2)
    status, sent = run_in_forked_child(2)
    runner.join(HANG_LIMIT)
    assert status == 0 and sent == expected
    assert finished == [400]


def test_multiprocessing_with_fork_runs_in_every_worker():
    seeds = list(range(6))
    expected = [result_bytes(seed) for seed in seeds]
    with multiprocessing.get_context("fork").Pool(3) as pool:
        got = pool.map_async(result_bytes, seeds).get(timeout=HANG_LIMIT)
    assert got == expected


class MallocTotals(ctypes.Structure):
    _fields_ = [(name, ctypes.c_size_t) for name in (
        "arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks",
        "fordblks", "keepcost")]


def allocated_bytes():
    """Bytes that the C heap holds for the process's allocations, in every arena: freed
    memory that the allocator keeps for reuse does not count, as it would in the
    resident size."""
    gc.collect()  # the tracebacks of the interrupts hold the input documents in cycles
    mallinfo2 = ctypes.CDLL(None).mallinfo2
    mallinfo2.restype = MallocTotals
    totals = mallinfo2()
    return totals.uordblks + totals.hblkhd


def interrupted_run(values, after):
    """Seconds from the start of a run to its KeyboardInterrupt, SIGINT sent `after` in."""
    timer = threading.Timer(after, os.kill, (os.getpid(), signal.SIGINT))
    started = time.monotonic()
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            aligncluster.cluster(values, usemirroring=1)
    finally:
        timer.cancel()
    return time.monotonic() - started


LONG_RUN = np.random.default_rng(4).normal(size=(3000, 300)).astype(np.float32)
main_thread_only = pytest.mark.skipif(threading.current_thread() is not threading.main_thread(),
                                      reason="signals reach only the main thread")


def assert_stopped_soon(after):
    # Bounded loosely (the machine may be busy): an interrupt honoured only when the run
    # ends would take many times longer (the whole run took a minute on fifteen busy
    # cores).
    assert interrupted_run(LONG_RUN, after) < after + 3


@main_thread_only
def test_ctrl_c_stops_runs_and_keeps_no_memory():
    # What first runs set up for good, as a baseline: the pools of threads and each
    # searching thread's scratch, kept for the next run.
    for _ in range(2):
        interrupted_run(LONG_RUN, 0.6)
    before = allocated_bytes()
    for _ in range(3):
        assert_stopped_soon(0.3)
    # The score matrix of 3000 sequences alone is 36 MB: none of it is kept. (A thread
    # that a busy machine kept from searching in the first runs may still add its
    # scratch, below a megabyte.)
    assert allocated_bytes() - before < 18_000_000
    assert result_bytes(5) == result_bytes(5)


@main_thread_only
def test_ctrl_c_late_in_a_run_and_the_next_run_works():
    assert_stopped_soon(1.5)
    assert aligncluster.cluster(LONG_RUN[:30]).n == 30
