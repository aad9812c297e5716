#!/usr/bin/env python3
"""Runs aligncluster and aligncluster-reference end to end over a ladder of documents and
prints wall time, the time of the all-pairs fill and of the merges, the fill's pairs per
second and per thread of the team, peak memory, the ratio of the two binaries, and
whether their standard output is the same.

  bench/endtoend/ladder.py [--build DIR] [--rung N:MIN-MAX:TRACKS[:m]]... [--reference-limit N]
                           [--threads N] [--policies] [--fill-scaling N:LEN] [--keep DIR]

A rung gives the number of sequences, the range of track lengths, the number of tracks
and, with ":m", mirroring. Documents come from make_document.py (deterministic). The
reference runs only up to --reference-limit sequences; it cannot finish the largest
rungs in hours.

The fast tool runs as aligncluster_phases (the tool, with one more line on standard
error giving the wall-clock and processor seconds of its fill and merge phases); the
reference's phases are timed from its standard error lines. --threads N runs the fast
tool on one thread and on N and prints each phase's speed-up and thread efficiency
(speed-up / N). --policies runs every rung under the runtime's default waiting and
under OMP_WAIT_POLICY=passive. --fill-scaling times the all-pairs fill alone on one
thread and on the runtime's default team (the run is stopped once the fill is done).
Both binaries run with the caller's environment (OMP_NUM_THREADS and the like) apart
from what these options set.
"""
import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.dirname(HERE))
from timed_run import run_timed  # noqa: E402
DEFAULT_RUNGS = ["100:200-200:1", "1000:200-200:1", "4000:200-200:1", "1000:16-1024:2:m",
                 "8000:16-64:4", "65535:16-16:1:m"]


def run_binary(binary, document, env, stop_after_fill=False):
    """Runs one binary on a document file; times the phases from its stderr lines."""
    return run_timed([binary], document, env, stop_after_fill)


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


def load_line():
    try:
        with open("/proc/loadavg") as f:
            return "load average " + " ".join(f.read().split()[:3])
    except OSError:
        return "load average unknown"


def policy_environments(env, both):
    if not both:
        return [("", env)]
    default = {k: v for k, v in env.items() if k != "OMP_WAIT_POLICY"}
    return [("default", default), ("passive", dict(default, OMP_WAIT_POLICY="passive"))]


def team_threads(env):
    """The threads of the runtime's default team in that environment: OMP_NUM_THREADS,
    or every processor this process may run on."""
    value = env.get("OMP_NUM_THREADS", "").split(",")[0].strip()
    return int(value) if value.isdigit() and int(value) > 0 else len(os.sched_getaffinity(0))


def pairs_per_thread_second(n, run, threads):
    """The fill's rate: the n(n-1)/2 pairs it scores, per second and per thread."""
    if run.fill is None or run.fill <= 0:
        return "-"
    return "%.3g" % (n * (n - 1) / 2 / run.fill / threads)


def phase_line(label, run, n, threads):
    return "%-18s %-12s %9s %9s %9s %12s %9s %9s %10.0f" % (
        "", label, seconds(run.wall), seconds(run.fill), seconds(run.fill_cpu),
        pairs_per_thread_second(n, run, threads), seconds(run.merges), seconds(run.merges_cpu),
        run.peak_mb)


def efficiency_line(one, team, threads):
    def phase(a, b):
        if a is None or b is None or b <= 0:
            return "-"
        return "%.2fx (%.0f%%)" % (a / b, 100.0 * a / b / threads)
    return "%-18s %-12s fill %s, merges %s, merges/fill %.2f" % (
        "", "%d thr eff" % threads, phase(one.fill, team.fill), phase(one.merges, team.merges),
        team.merges / team.fill if team.fill else float("nan"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--rung", action="append")
    parser.add_argument("--reference-limit", type=int, default=4000)
    parser.add_argument("--threads", type=int, help="also run on 1 thread and on this many")
    parser.add_argument("--policies", action="store_true",
                        help="every rung under the default waiting and under passive waiting")
    parser.add_argument("--fill-scaling", metavar="N:LEN")
    parser.add_argument("--keep", help="folder for the generated documents (kept)")
    args = parser.parse_args()
    fast = os.path.join(args.build, "aligncluster_phases")
    reference = os.path.join(args.build, "aligncluster-reference")
    env = dict(os.environ)
    directory = args.keep or tempfile.mkdtemp(prefix="aligncluster-ladder-")
    os.makedirs(directory, exist_ok=True)
    print(machine_line())
    print("at start: " + load_line())

    if args.fill_scaling:
        n, length = args.fill_scaling.split(":")
        _, path = make_document("%s:%s-%s:1" % (n, length, length), directory)
        one = run_binary(fast, path, dict(env, OMP_NUM_THREADS="1"), stop_after_fill=True)
        team = run_binary(fast, path, env, stop_after_fill=True)
        print("all-pairs fill, n %s, length %s: 1 thread %s s, default team %s s, speed-up %.1fx"
              % (n, length, seconds(one.fill), seconds(team.fill), one.fill / team.fill))

    header = "%-18s %-12s %9s %9s %9s %12s %9s %9s %10s %8s %s" % (
        "rung", "binary", "wall s", "fill s", "fill cpu", "pairs/s/thr", "merges s", "merge cpu",
        "peak MB", "ratio", "stdout")
    print(header)
    for rung in args.rung or DEFAULT_RUNGS:
        n, path = make_document(rung, directory)
        print(rung, flush=True)
        for policy, policy_env in policy_environments(env, args.policies):
            run_env = dict(policy_env, OMP_NUM_THREADS=str(args.threads)) if args.threads else policy_env
            mine = run_binary(fast, path, run_env)
            label = ("fast " + policy).strip()
            threads = team_threads(run_env)
            print(phase_line(label, mine, n, threads) + ("" if mine.status == 0 else "   exit %d" % mine.status),
                  flush=True)
            if args.threads:
                one = run_binary(fast, path, dict(policy_env, OMP_NUM_THREADS="1"))
                print(phase_line("1 thread", one, n, 1), flush=True)
                print(efficiency_line(one, mine, args.threads), flush=True)
            if n <= args.reference_limit:
                ref = run_binary(reference, path, run_env)
                same = "same" if ref.digest == mine.digest and ref.status == mine.status else "DIFFERENT"
                print(phase_line("reference", ref, n, threads) + " %7.1fx %s" % (ref.wall / mine.wall, same),
                      flush=True)
        print("  " + load_line(), flush=True)
    if not args.keep:
        for name in os.listdir(directory):
            os.remove(os.path.join(directory, name))
        os.rmdir(directory)


if __name__ == "__main__":
    main()
