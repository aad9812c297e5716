#!/usr/bin/env python3
"""Runs the tool and the plain model (model.py) on random documents (documents.py) and
requires the same standard output byte for byte, the same exit status and the same
standard error, apart from the processing time and the order of the all-pairs progress
lines, which the threads print in any order.

  oracle.py --binary build/aligncluster --count 200 --seed 7 [--jobs 4] [--save DIR]
  oracle.py --binary build/aligncluster --files tests/oracle/findings/*.json

Document k of a run is documents.case(seed * 1000003 + k, kind); a failure prints that
document seed, so `python3 documents.py SEED [KIND]` rebuilds the document.
"""

import argparse
import multiprocessing
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import documents  # noqa: E402
import model  # noqa: E402

TIME_LINE = re.compile(r"^Processing time: [0-9]+\.[0-9]{6} \(ms\)$")


def normalise_stderr(text):
    """Lines, with the processing time masked and the all-pairs progress block sorted."""
    lines = text.split("\n")
    lines = ["Processing time: <masked> (ms)" if TIME_LINE.match(line) else line
             for line in lines]
    try:
        first = next(k for k, line in enumerate(lines) if line.startswith("Calculating "))
        done = lines.index("done", first)
        lines[first + 1:done] = sorted(lines[first + 1:done])
    except (StopIteration, ValueError):
        pass
    return lines


def run_tool(binary, data, args, threads):
    env = dict(os.environ)
    env["OMP_NUM_THREADS"] = str(threads)
    result = subprocess.run([binary] + list(args), input=data, capture_output=True, env=env, timeout=300)
    return result.stdout, result.stderr.decode("utf-8", "replace"), result.returncode


def first_difference(a, b):
    for k, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return k
    return min(len(a), len(b))


def compare(binary, data, args, threads):
    """None when the tool and the model agree, else a description of the difference."""
    model.coverage.clear()
    model_out, model_err, model_status = model.run(data, args)
    tool_out, tool_err, tool_status = run_tool(binary, data, args, threads)
    problems = []
    if tool_status != model_status:
        problems.append("exit status: tool %d, model %d" % (tool_status, model_status))
    if tool_out != model_out:
        k = first_difference(tool_out, model_out)
        problems.append("standard output differs at byte %d:\n  tool:  %r\n  model: %r"
                        % (k, tool_out[max(0, k - 80):k + 80], model_out[max(0, k - 80):k + 80]))
    if normalise_stderr(tool_err) != normalise_stderr(model_err):
        problems.append("standard error differs:\n--- tool\n%s--- model\n%s" % (tool_err, model_err))
    return "\n".join(problems) or None


def check_seed(job):
    binary, doc_seed, save, kind = job
    data, args = documents.case(doc_seed, kind)
    threads = (1, 2, 3, 4, 8, 16)[doc_seed % 6]
    problem = compare(binary, data, args, threads)
    if problem and args:
        problem = "arguments %r\n%s" % (args, problem)
    if problem and save:
        os.makedirs(save, exist_ok=True)
        with open(os.path.join(save, "seed-%d.json" % doc_seed), "wb") as f:
            f.write(data)
    return doc_seed, threads, problem, dict(model.coverage)


def check_file(job):
    binary, path = job
    with open(path, "rb") as f:
        data = f.read()
    problem = compare(binary, data, [], 2)
    return path, 2, problem, dict(model.coverage)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--binary", required=True)
    parser.add_argument("--count", type=int, default=100)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--save", default=None, help="folder for the documents that fail")
    parser.add_argument("--kind", default="mixed", choices=["mixed", "long", "many"],
                        help="long: only long tracks; many: only 80 to 300 sequences")
    parser.add_argument("--files", nargs="*", default=None, help="check these documents")
    args = parser.parse_args()

    if args.files is not None:
        jobs = [(args.binary, path) for path in args.files]
        worker = check_file
    else:
        seed = args.seed if args.seed is not None else int(time.time())
        print("oracle: seed %d, %d documents (%s)" % (seed, args.count, args.kind), flush=True)
        jobs = [(args.binary, seed * 1000003 + k, args.save, args.kind)
                for k in range(args.count)]
        worker = check_seed

    failures = 0
    covered = {}
    with multiprocessing.Pool(max(1, args.jobs)) as pool:
        for name, threads, problem, coverage in pool.imap_unordered(worker, jobs):
            for branch, count in coverage.items():
                covered[branch] = covered.get(branch, 0) + count
            if problem:
                failures += 1
                print("FAIL %s (OMP_NUM_THREADS=%d)\n%s\n" % (name, threads, problem), flush=True)
    print("oracle: covered " + ", ".join("%s %d" % item for item in sorted(covered.items())))
    print("oracle: %d of %d documents agree" % (len(jobs) - failures, len(jobs)), flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
