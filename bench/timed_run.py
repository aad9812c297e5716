"""Runs the tool (or a launcher of it) on a document and times its phases from the lines
it writes on standard error: the fill from "Calculating ..." to "done", the merges from
"done" to "Processing time", or both from the "Phases:" line of aligncluster_phases.
Shared by the end-to-end ladder and the MPI scaling script."""
import hashlib
import os
import signal
import subprocess
import threading
import time


class Run:
    def __init__(self):
        self.wall = self.fill = self.merges = None
        self.fill_cpu = self.merges_cpu = None
        self.peak_mb = None
        self.status = None
        self.digest = None
        self.processing = None  # seconds, from the tool's "Processing time" line


def run_timed(command, document, env, stop_after_fill=False):
    """Runs a command on a document file; times the phases from its stderr lines."""
    run = Run()
    marks = {}
    start = time.monotonic()
    with open(document, "rb") as stdin:
        child = subprocess.Popen(command, stdin=stdin, stdout=subprocess.PIPE,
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
                run.processing = float(line.split()[2]) / 1000.0
            elif line.startswith(b"Phases: "):
                words = line.split()
                marks["phases"] = [float(words[i]) for i in (2, 5, 9, 12)]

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
    if "phases" in marks:
        run.fill, run.fill_cpu, run.merges, run.merges_cpu = marks["phases"]
    return run
