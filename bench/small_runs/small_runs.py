#!/usr/bin/env python3
"""Times many runs of small documents on the default thread team against one thread: the
tool as a process per run, and the Python module as calls in one process. A run that
cannot keep a thread busy should cost about what it costs on one thread.

  bench/small_runs/small_runs.py [--build DIR] [--runs N] [--shape NxL]... [--no-module]

Each shape N x L is a document of N sequences of one track of L values (make_document.py,
deterministic). The tool runs N times on each configuration, the two in turn, and the
module makes N calls in a process of each configuration, in rounds taken in turn. Prints
the median time of a run on each and their ratio (default team / one thread). The one
thread is asked for with OMP_NUM_THREADS=1; the default team is the caller's
environment without OMP_NUM_THREADS.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DEFAULT_SHAPES = ["2x3", "10x12", "30x64"]

# Runs in a process of its own: `calls` calls of the module on one array, in rounds.
MODULE_TIMER = r"""
import sys, time
import numpy as np
import aligncluster
n, length, calls = (int(x) for x in sys.argv[1:4])
values = np.random.default_rng(1).normal(size=(n, length)).astype(np.float32)
aligncluster.cluster(values)
times = []
for _ in range(calls):
    start = time.perf_counter()
    aligncluster.cluster(values)
    times.append(time.perf_counter() - start)
print(" ".join(repr(t) for t in times))
"""


def environments():
    default = {k: v for k, v in os.environ.items() if k != "OMP_NUM_THREADS"}
    one = dict(default, OMP_NUM_THREADS="1")
    return default, one


def make_document(shape, directory):
    n, length = shape.split("x")
    path = os.path.join(directory, "small_%s.json" % shape)
    with open(path, "w") as out:
        subprocess.run([sys.executable, os.path.join(ROOT, "bench", "endtoend", "make_document.py"), n,
                        "--length", length, length], stdout=out, check=True)
    return path


def time_tool(binary, document, env):
    with open(document, "rb") as stdin:
        start = time.perf_counter()
        subprocess.run([binary], stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=env, check=True)
        return time.perf_counter() - start


def tool_medians(binary, document, runs):
    default, one = environments()
    on_team, on_one = [], []
    for _ in range(runs):
        on_team.append(time_tool(binary, document, default))
        on_one.append(time_tool(binary, document, one))
    return statistics.median(on_team), statistics.median(on_one)


def module_medians(build, shape, runs, rounds=5):
    n, length = shape.split("x")
    default, one = environments()
    on_team, on_one = [], []
    for _ in range(rounds):
        for env, times in ((default, on_team), (one, on_one)):
            env = dict(env, PYTHONPATH=os.path.join(build, "python"))
            out = subprocess.run(["/usr/bin/python3", "-c", MODULE_TIMER, n, length,
                                  str(max(1, runs // rounds))], env=env, capture_output=True,
                                 text=True, check=True).stdout
            times.extend(float(t) for t in out.split())
    return statistics.median(on_team), statistics.median(on_one)


def report(what, team, one):
    print("%-22s default team %8.2f ms   one thread %8.2f ms   ratio %.2f"
          % (what, team * 1e3, one * 1e3, team / one), flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--runs", type=int, default=1000)
    parser.add_argument("--shape", action="append", default=None)
    parser.add_argument("--no-module", action="store_true")
    args = parser.parse_args()
    shapes = args.shape or DEFAULT_SHAPES
    binary = os.path.join(args.build, "aligncluster")
    with_module = not args.no_module and os.path.isdir(os.path.join(args.build, "python", "aligncluster"))
    print("%d runs of each; load average %.1f" % (args.runs, os.getloadavg()[0]), flush=True)
    with tempfile.TemporaryDirectory() as directory:
        for shape in shapes:
            report("tool " + shape, *tool_medians(binary, make_document(shape, directory), args.runs))
            if with_module:
                report("module " + shape, *module_medians(args.build, shape, args.runs))
    print("load average at the end %.1f" % os.getloadavg()[0])


if __name__ == "__main__":
    main()
