#!/usr/bin/env python3
"""Reading and writing speed on a document of 1000 sequences of 1000 values.

    io_bench.py generate FILE [SEQUENCES [VALUES]]
        writes the document: one track per sequence, values and weights with
        fractions, so that every number goes through the float conversion;
    io_bench.py measure BINARY FILE [SEQUENCES]
        runs BINARY on it and prints the wall time and the peak memory beside the
        size of the two record pools. BINARY is the reading and writing half of the
        tool (aligncluster_read_write); given the whole tool, the time of its
        clustering run ("Processing time") is shown apart;
    io_bench.py speed FILE LABEL=BINARY...
        times each reading and writing binary on FILE (best of five runs, output to
        /dev/null): the reading alone (--read-only) and the whole run, whose difference is
        the writing; prints one row per binary, in MB/s of the input read and of the
        output written.

Measure from a fresh, small process: a child's peak memory also counts the memory of
the process it was forked from, which is why generating and measuring are apart.
"""
import os
import random
import re
import subprocess
import sys
import tempfile
import time

SEQUENCE_BYTES = 184
TRACK_BYTES = 8288


def generate(path, sequences, values, seed=1):
    rng = random.Random(seed)
    with open(path, "w") as out:
        out.write('{"sequencecount":%d,"trackcount":1,"sequencelist":[' % sequences)
        for s in range(sequences):
            trk = ",".join("%.6f" % rng.uniform(-50.0, 50.0) for _ in range(values))
            weight = ",".join("%.1f" % rng.uniform(0.0, 10.0) for _ in range(values))
            out.write('%s{"identifier":"sequence %d","tracks":[{"name":"signal","trk":[%s],'
                      '"weight":[%s]}]}' % ("," if s else "", s, trk, weight))
        out.write("]}")


def run_measured(argv, stdin_path):
    """Runs argv; returns (status, wall seconds, peak KiB, stdout bytes, stderr)."""
    with open(stdin_path, "rb") as stdin, tempfile.TemporaryFile() as out, \
            tempfile.TemporaryFile() as err:
        start = time.perf_counter()
        child = subprocess.Popen(argv, stdin=stdin, stdout=out, stderr=err)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
        child.returncode = os.waitstatus_to_exitcode(status)
        err.seek(0)
        return child.returncode, wall, usage.ru_maxrss, out.tell(), err.read()


def peak_with_time_program(binary, path):
    """Peak KiB of the binary alone, by /usr/bin/time, a small launcher; None without it."""
    if not os.access("/usr/bin/time", os.X_OK):
        return None
    with tempfile.NamedTemporaryFile("r") as report:
        status, _, _, _, _ = run_measured(
            ["/usr/bin/time", "-o", report.name, "-f", "%M", binary], path)
        lines = report.read().split()
        return int(lines[-1]) if status == 0 and lines else None


def measure(binary, path, sequences):
    _, _, floor_kib, _, _ = run_measured(["true"], path)
    status, wall, peak_kib, out_bytes, err = run_measured([binary], path)
    alone_kib = peak_with_time_program(binary, path)
    if alone_kib is not None:
        peak_kib, floor_kib = alone_kib, None
    if status != 0:
        sys.exit("tool failed with status %d: %s" % (status, err.decode()[-500:]))
    pools = 2 * sequences * SEQUENCE_BYTES + 2 * sequences * TRACK_BYTES
    print("document: %.1f MB in, %.1f MB out" % (os.path.getsize(path) / 1e6, out_bytes / 1e6))
    found = re.search(rb"Processing time: ([0-9.]+) \(ms\)", err)
    if found:
        compute_s = float(found.group(1)) / 1000.0
        print("wall time: %.3f s (clustering run %.3f s, reading and writing %.3f s)"
              % (wall, compute_s, wall - compute_s))
    else:
        print("wall time: %.3f s" % wall)
    print("peak memory: %.1f MB (the two pools: %.1f MB, the input records in them %.1f MB)"
          % (peak_kib / 1024.0, pools / 2**20, pools / 2 / 2**20))
    if floor_kib is not None:
        print("  measured without /usr/bin/time: the launching process alone shows %.1f MB"
              % (floor_kib / 1024.0))


def best_wall(argv, stdin_path, runs=5):
    best = None
    for _ in range(runs):
        with open(stdin_path, "rb") as stdin:
            start = time.perf_counter()
            subprocess.run(argv, stdin=stdin, stdout=subprocess.DEVNULL, check=True)
            wall = time.perf_counter() - start
        best = wall if best is None else min(best, wall)
    return best


def speed(path, labelled_binaries):
    in_bytes = os.path.getsize(path)
    print("%-10s %9s %9s %9s %9s %9s" % ("binary", "read s", "read MB/s", "write s", "write MB/s",
                                          "total s"))
    for labelled in labelled_binaries:
        label, binary = labelled.split("=", 1)
        _, _, _, out_bytes, _ = run_measured([binary], path)
        read_s = best_wall([binary, "--read-only"], path)
        total_s = best_wall([binary], path)
        write_s = max(total_s - read_s, 1e-9)
        print("%-10s %9.3f %9.1f %9.3f %9.1f %9.3f" % (label, read_s, in_bytes / 1e6 / read_s, write_s,
                                                    out_bytes / 1e6 / write_s, total_s))
    print("(%.1f MB in, %.1f MB out; the read time includes starting the process)"
          % (in_bytes / 1e6, out_bytes / 1e6))


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "generate":
        generate(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 1000,
                 int(sys.argv[4]) if len(sys.argv) > 4 else 1000)
    elif len(sys.argv) >= 4 and sys.argv[1] == "measure":
        measure(sys.argv[2], sys.argv[3], int(sys.argv[4]) if len(sys.argv) > 4 else 1000)
    elif len(sys.argv) >= 4 and sys.argv[1] == "speed":
        speed(sys.argv[2], sys.argv[3:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
