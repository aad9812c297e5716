#!/usr/bin/env python3
"""Runs aligncluster and aligncluster-reference end to end over a ladder of documents and
prints wall time, the time of the all-pairs fill and of the merges, peak memory, the
ratio of the two binaries, and whether their standard output is the same.

  bench/endtoend/ladder.py [--build DIR] [--rung N:MIN-MAX:TRACKS[:m]]... [--reference-limit N]
                           [--fill-scaling N:LEN] [--keep DIR]

A rung gives the number of sequences, the range of track lengths, the number of tracks
and, with ":m", mirroring. Documents come from make_document.py (deterministic). The
reference runs only up to --reference-limit sequences; it cannot finish the largest
rungs in hours. --fill-scaling times the all-pairs fill alone on one thread and on the
runtime's default team (the run is stopped once the fill is done).
Both binaries run with the caller's environment (OMP_NUM_THREADS and the like).
"""
import argparse
import hashlib
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DEFAULT_RUNGS = ["100:200-200:1", "1000:200-200:1", "4000:200-200:1", "1000:16-1024:2:m",
                 "8000:16-64:4", "65535:16-16:1:m"]


class Run:
    def __init__(self):
        self.wall = self.fill = self.merges = None
        self.peak_mb = None
        self.status = None
        self.digest = None


def run_binary(binary, document, env, stop_after_fill=False):
    """Runs one binary on a document file; times the phases from its stderr lines."""
    run = Run()
    marks = {}
    start = time.monotonic()
    with open(document, "rb") as stdin:
        child = subprocess.Popen([binary], stdin=stdin, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, env=env)
    digest = hashlib.sha256()

    def read_out():
        for block in iter(lambda: child.stdout.read(1 << 20), b""):
            digest.update(block)

    def read_err():
        for line in child.stderr:
            now = time.monotonic()
            if line.startswith(b"Calculating "):
                marks["fill"] = now
            elif line == b"done\n":
                marks["done"] = now
                if stop_after_fill:
                    child.send_signal(signal.SIGTERM)
            elif line.startswith(b"Processing time"):
                marks["end"] = now

    readers = [threading.Thread(target=read_out), threading.Thread(target=read_err)]
    for r in readers:
        r.start()
    _, status, usage = os.wait4(child.pid, 0)
    run.wall = time.monotonic() - start
    for r in readers:
        r.join()
    child.returncode = os.waitstatus_to_exitcode(status)
    run.status = child.returncode
    run.peak_mb = usage.ru_maxrss / 1024.0
    run.digest = digest.hexdigest()
    if "fill" in marks and "done" in marks:
        run.fill = marks["done"] - marks["fill"]
    if "done" in marks and "end" in marks:
        run.merges = marks["end"] - marks["done"]
    return run


def make_document(rung, directory):
    parts = rung.split(":")
    n = int(parts[0])
    low, high = (int(x) for x in parts[1].split("-"))
    tracks = int(parts[2])
    mirroring = len(parts) > 3 and parts[3] == "m"
    path = os.path.join(directory, "doc_" + rung.replace(":", "_") + ".json")
    if not os.path.exists(path):
        command = [sys.executable, os.path.join(HERE, "make_document.py"), str(n),
                   "--length", str(low), str(high), "--tracks", str(tracks)]
        if mirroring:
            command.append("--mirroring")
        with open(path, "w") as out:
            subprocess.run(command, stdout=out, check=True)
    return n, path


def seconds(value):
    return "-" if value is None else "%.2f" % value


def machine_line():
    flags = ""
    try:
        with open("/proc/cpuinfo") as info:
            for line in info:
                if line.startswith("flags"):
                    present = set(line.split(":", 1)[1].split())
                    flags = " ".join(f for f in ("avx512f", "avx2", "sse4_2") if f in present)
                    break
    except OSError:
        pass
    return "cores: %d, instruction sets: %s, OMP_NUM_THREADS=%s" % (
        os.cpu_count(), flags or "baseline", os.environ.get("OMP_NUM_THREADS", "(default)"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--rung", action="append")
    parser.add_argument("--reference-limit", type=int, default=4000)
    parser.add_argument("--fill-scaling", metavar="N:LEN")
    parser.add_argument("--keep", help="folder for the generated documents (kept)")
    args = parser.parse_args()
    fast = os.path.join(args.build, "aligncluster")
    reference = os.path.join(args.build, "aligncluster-reference")
    env = dict(os.environ)
    directory = args.keep or tempfile.mkdtemp(prefix="aligncluster-ladder-")
    os.makedirs(directory, exist_ok=True)
    print(machine_line())

    if args.fill_scaling:
        n, length = args.fill_scaling.split(":")
        _, path = make_document("%s:%s-%s:1" % (n, length, length), directory)
        one = run_binary(fast, path, dict(env, OMP_NUM_THREADS="1"), stop_after_fill=True)
        team = run_binary(fast, path, env, stop_after_fill=True)
        print("all-pairs fill, n %s, length %s: 1 thread %s s, default team %s s, speed-up %.1fx"
              % (n, length, seconds(one.fill), seconds(team.fill), one.fill / team.fill))

    header = "%-18s %-10s %9s %9s %9s %10s %8s %s" % (
        "rung", "binary", "wall s", "fill s", "merges s", "peak MB", "ratio", "stdout")
    print(header)
    for rung in args.rung or DEFAULT_RUNGS:
        n, path = make_document(rung, directory)
        mine = run_binary(fast, path, env)
        line = "%-18s %-10s %9s %9s %9s %10.0f" % (rung, "fast", seconds(mine.wall), seconds(mine.fill),
                                                  seconds(mine.merges), mine.peak_mb)
        print(line + ("" if mine.status == 0 else "   exit %d" % mine.status), flush=True)
        if n <= args.reference_limit:
            ref = run_binary(reference, path, env)
            same = "same" if ref.digest == mine.digest and ref.status == mine.status else "DIFFERENT"
            print("%-18s %-10s %9s %9s %9s %10.0f %7.1fx %s" % (
                "", "reference", seconds(ref.wall), seconds(ref.fill), seconds(ref.merges),
                ref.peak_mb, ref.wall / mine.wall, same), flush=True)
    if not args.keep:
        for name in os.listdir(directory):
            os.remove(os.path.join(directory, name))
        os.rmdir(directory)


if __name__ == "__main__":
    main()
