#!/usr/bin/env python3
"""Strong scaling of aligncluster-mpi on one machine: for each document, the
single-process tool, then processes x threads for a fixed total of cores, then 1 ... R
processes of one thread each. Prints a Markdown table: the processing time, the fill
and the merges (from the arrival of the "done" line), the time per merge spent in the
exchange of offers that chooses the pair, waiting for the slowest process included
(mean over the processes, and the largest), the
matrix bytes and the peak resident memory per process, and whether the result is the
single-process tool's byte for byte.

  bench/mpi/scaling.py BUILD_DIR [--size N:LENGTH]... [--total T] [--ranks [R...]]
  bench/mpi/scaling.py BUILD_DIR --baseline OTHER_BUILD [--repeat K] [--size ...] [--ranks ...]

BUILD_DIR is a build with -DALIGNCLUSTER_BENCH=ON (it has the profile library that
every process preloads). Documents come from bench/endtoend/make_document.py, every
track of the given length.

With --baseline, each configuration (the single-process tool on --total threads, then
each process count of one thread) runs K times in turn on the other build and on
BUILD_DIR, neither with the profile library, and the table gives the medians of both
side by side with their ratios (baseline ÷ this build) and the load average before
each pair, every result
compared with the first single-process tool's.
"""
import statistics
import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.dirname(HERE))
from timed_run import run_timed  # noqa: E402
CELLS_PER_LINE = 10
LINE_BYTES = 64


def matrix_bytes_per_rank(n, ranks):
    rows = n // 2 + 1
    cells = rows * ((n + ranks - 1) // ranks)
    return ((cells + CELLS_PER_LINE - 1) // CELLS_PER_LINE + 1) * LINE_BYTES


def run(command, document, env):
    """Runs a command on a document; returns (seconds of processing, fill, merges, digest)."""
    result = run_timed(command, document, env)
    if result.status != 0:
        sys.exit("failed: %s" % " ".join(command))
    return result.processing, result.fill, result.merges, result.digest


def profile_lines(path):
    rows = []
    with open(path) as lines:
        for line in lines:
            rank, merges, in_choice, _fill_end, _last, peak_kb = line.split()
            rows.append((int(rank), int(merges), float(in_choice), int(peak_kb)))
    os.unlink(path)
    return rows


def mpirun_command(distributed, ranks, extra=()):
    # No setting of the MPI library's waiting: the processes wait without spinning by
    # themselves.
    return (["mpirun", "-q", "--oversubscribe", "--allow-run-as-root", "--bind-to", "none"] + list(extra) +
            ["-x", "OMP_NUM_THREADS", "-x", "OMP_WAIT_POLICY", "-np", str(ranks), distributed])


def side_by_side(args, document, n, length, base_env):
    """Runs every configuration on the baseline and this build in turn; prints medians."""
    builds = [args.baseline, args.build]
    configurations = [("tool, %d threads" % args.total, 0, args.total)] + [
        ("%d x 1" % r, r, 1) for r in (args.ranks if args.ranks else [1, 2, 4, 8])]
    print("\n%d x %d, %d pairs in turn, load average %.1f" % (n, length, args.repeat, os.getloadavg()[0]))
    print("\n| processes x threads | processing s, baseline / this | ratio | fill s, baseline / this | ratio "
          "| merges s, baseline / this | ratio | load | same result |")
    print("|---|---|---|---|---|---|---|---|---|")
    reference = None
    for name, ranks, threads in configurations:
        env = dict(base_env, OMP_NUM_THREADS=str(threads))
        times = {b: [] for b in builds}
        loads = []
        same = True
        for _ in range(args.repeat):
            loads.append(os.getloadavg()[0])
            for build in builds:
                command = ([os.path.join(build, "aligncluster")] if ranks == 0 else
                           mpirun_command(os.path.join(build, "aligncluster-mpi"), ranks))
                processing, fill, merges, digest = run(command, document, env)
                reference = reference or digest
                same = same and digest == reference
                times[build].append((processing, fill, merges))
        medians = {b: [statistics.median(t[i] for t in times[b]) for i in range(3)] for b in builds}
        cells = []
        for i in range(3):
            old, new = medians[args.baseline][i], medians[args.build][i]
            cells.append("%.2f / %.2f | %.2f" % (old, new, old / new if new else 0))
        print("| %s | %s | %.0f-%.0f | %s |" % (name, " | ".join(cells), min(loads), max(loads),
                                                 "yes" if same else "NO"), flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--size", action="append", default=None, help="N:LENGTH")
    parser.add_argument("--total", type=int, default=8, help="cores of the processes x threads runs")
    parser.add_argument("--ranks", type=int, nargs="*", default=None,
                        help="process counts of one thread each (default 1 2 4 8 cores; none if empty)")
    parser.add_argument("--baseline", help="another build, run in turn with this one")
    parser.add_argument("--repeat", type=int, default=3, help="pairs per configuration with --baseline")
    args = parser.parse_args()
    sizes = args.size or ["4000:200", "2000:1024"]
    cores = os.cpu_count()
    one_thread_ranks = args.ranks if args.ranks is not None else sorted({1, 2, 4, 8, cores} & set(range(1, cores + 1)))
    tool = os.path.join(args.build, "aligncluster")
    distributed = os.path.join(args.build, "aligncluster-mpi")
    profile_library = os.path.join(args.build, "libaligncluster_mpi_profile.so")
    for path in (tool, distributed, profile_library):
        if not os.path.exists(path):
            sys.exit("missing %s (build with -DALIGNCLUSTER_BENCH=ON)" % path)
    mixes = [(r, args.total // r) for r in (1, 2, 4, 8, 16) if r <= args.total and args.total % r == 0]

    print("machine: %d cores; load average at start %.1f" % (cores, os.getloadavg()[0]))
    base_env = dict(os.environ, OMP_WAIT_POLICY="passive")
    with tempfile.TemporaryDirectory() as scratch:
        for size in sizes:
            n, length = (int(v) for v in size.split(":"))
            document = os.path.join(scratch, "document.json")
            with open(document, "wb") as out:
                subprocess.run([sys.executable, os.path.join(ROOT, "bench/endtoend/make_document.py"),
                                str(n), "--length", str(length), str(length)], stdout=out, check=True)
            if args.baseline:
                side_by_side(args, document, n, length, base_env)
                continue
            single = run([tool], document, dict(base_env, OMP_NUM_THREADS=str(args.total)))
            print("\n%d x %d, load average %.1f" % (n, length, os.getloadavg()[0]))
            print("\n| processes x threads | processing s | fill s | merges s | Allreduce per merge, mean / max ms "
                  "| matrix MB per process | peak resident MB per process | same result |")
            print("|---|---|---|---|---|---|---|---|")
            print("| tool, %d threads | %.2f | %.2f | %.2f | | %.1f | | |" % (
                args.total, single[0], single[1], single[2], matrix_bytes_per_rank(n, 1) / 1e6))
            for ranks, threads in mixes + [(r, 1) for r in one_thread_ranks]:
                profile = os.path.join(scratch, "profile")
                env = dict(base_env, OMP_NUM_THREADS=str(threads), ALIGNCLUSTER_PROFILE=profile)
                command = mpirun_command(distributed, ranks, ["-x", "LD_PRELOAD=" + profile_library,
                                                              "-x", "ALIGNCLUSTER_PROFILE"])
                result = run(command, document, env)
                rows = profile_lines(profile)
                per_merge = [in_choice / max(merges, 1) * 1000 for _, merges, in_choice, _ in rows]
                print("| %d x %d | %.2f | %.2f | %.2f | %.3f / %.3f | %.1f | %.0f | %s |" % (
                    ranks, threads, result[0], result[1], result[2], sum(per_merge) / len(per_merge),
                    max(per_merge), matrix_bytes_per_rank(n, ranks) / 1e6,
                    max(peak for *_, peak in rows) / 1024, "yes" if result[3] == single[3] else "NO"),
                    flush=True)


if __name__ == "__main__":
    main()
