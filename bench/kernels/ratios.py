#!/usr/bin/env python3
"""Runs the kernel benchmarks and prints, per style and length, each target's time
and its speed-up over the plain kernel, with terms per second.

Usage: bench/kernels/ratios.py BUILD_DIR [extra benchmark arguments], for example
  bench/kernels/ratios.py build --benchmark_repetitions=5"""
import json
import subprocess
import sys


def main():
    binary = sys.argv[1].rstrip("/") + "/bench_kernels"
    run = subprocess.run([binary, "--benchmark_format=json", *sys.argv[2:]],
                         check=True, capture_output=True, text=True)
    report = json.loads(run.stdout)
    times = {}
    # With --benchmark_repetitions the medians stand for the runs.
    medians = any(e.get("aggregate_name") == "median" for e in report["benchmarks"])
    for entry in report["benchmarks"]:
        if medians and entry.get("aggregate_name") != "median":
            continue
        # Only the kernels' whole searches, from the records or from the views; the
        # candidate filter's benchmarks name more.
        kind = entry["run_name"].split("/")[0]
        if kind not in ("bestScore", "bestScore_views", "bestScores", "bestScore_mirroring",
                        "bestScores_mirroring"):
            continue
        _, style, length, target = entry["run_name"].split("/")
        # The many-pair searches count per pair.
        pairs = entry.get("pairs", 1)
        times[(kind, style, length, target)] = (entry["real_time"] / pairs, entry["time_unit"], entry["terms"])
    context = report["context"]
    print(f"{context.get('num_cpus')} cpus at {context.get('mhz_per_cpu')} MHz")
    print(f"{'search':16} {'style':8} {'length':9} {'target':10} {'time':>12} {'Gterms/s':>9} "
          f"{'speed-up':>9}")
    for (kind, style, length, target), (time, unit, terms) in times.items():
        # Against the plain search from the records, run in the same process, with
        # mirroring where the search mirrors.
        plain = "bestScore_mirroring" if kind.endswith("_mirroring") else "bestScore"
        if (plain, style, length, "reference") not in times:
            continue
        reference = times[(plain, style, length, "reference")][0]
        print(f"{kind:16} {style:8} {length:9} {target:10} {time:10.1f}{unit:>2} {terms / 1e9:9.3f} "
              f"{reference / time:8.1f}x")


if __name__ == "__main__":
    main()
