"""`pip install .` from the sources into a fresh virtual environment, as the README
shows it, then an import and a run there. Usage: pip_install_check.py TOOL

pip builds in the sources' own build/python-wheel (as a user's second `pip install .`
would, it rebuilds only what changed); the environment is new every time, so the
install, the import path and the run are tested afresh."""
import os
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]


def main():
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory() as scratch:
        environment = pathlib.Path(scratch) / "venv"
        subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(environment)], check=True)
        python = str(environment / "bin" / "python")
        # No network here: the interpreter's own setuptools, pybind11 and NumPy.
        clean = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PYTHONHOME")}
        subprocess.run([python, "-m", "pip", "install", "--no-build-isolation", "--no-index", "--quiet",
                        str(ROOT)], check=True, env=clean, cwd=scratch)
        done = subprocess.run(
            [python, "-c", "import aligncluster, sys; print(aligncluster.__file__); print(aligncluster.__version__);"
             "print(aligncluster.AlignCluster(n_clusters=2).fit_predict([[1, 2, 3], [2, 3, 4], [3, 5]]))"],
            env=clean, cwd=scratch, capture_output=True, text=True, check=True)
    where, version, labels = done.stdout.splitlines()
    expected_version = subprocess.run([tool, "--version"], capture_output=True, text=True,
                                      check=True).stdout.split()[-1]
    checks = [
        (where.startswith(str(environment)), "imported from %s, not the environment" % where),
        (version == expected_version, "__version__ %s, the tool's %s" % (version, expected_version)),
        (labels == "[0 0 1]", "labels %s" % labels),
    ]
    failed = [message for ok, message in checks if not ok]
    for message in failed:
        print("FAILED:", message)
    print("%d passed, %d failed" % (len(checks) - len(failed), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
