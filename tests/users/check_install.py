#!/usr/bin/env python3
"""cmake --install of a build puts both programs and both manual pages in place.

Usage: check_install.py BUILD_DIR
"""
import os
import subprocess
import sys
import tempfile

build = sys.argv[1]
with tempfile.TemporaryDirectory() as prefix:
    subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
    tools = ["aligncluster", "aligncluster-plot", "aligncluster-import", "aligncluster-export"]
    expected = ["bin/" + t for t in tools] + ["share/man/man1/%s.1" % t for t in tools]
    missing = [path for path in expected if not os.path.isfile(os.path.join(prefix, path))]
    if missing:
        sys.exit("not installed: %s" % ", ".join(missing))
    version = subprocess.run([os.path.join(prefix, "bin/aligncluster"), "--version"],
                             capture_output=True, text=True)
    if (version.returncode, version.stdout) != (0, "aligncluster 1.0.0\n"):
        sys.exit("installed aligncluster --version: %r" % (version,))
    plot_help = subprocess.run([os.path.join(prefix, "bin/aligncluster-plot"), "--help"],
                               capture_output=True, text=True)
    if plot_help.returncode != 0 or not plot_help.stdout.startswith("Usage: aligncluster-plot"):
        sys.exit("installed aligncluster-plot --help: %r" % (plot_help,))
print("installed: " + ", ".join(expected))
