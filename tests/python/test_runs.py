"""Runs share the tool's process-wide state: they are serialised and start afresh."""
import os
import pathlib
import subprocess
import sys
import threading

import numpy as np
import pytest

import aligncluster


def test_threads_calling_cluster_at_once_get_the_serial_results():
    rng = np.random.default_rng(11)
    inputs = [rng.normal(size=(count, 2, 30)) for count in (14, 20, 9, 17)]
    settings = [{"usemirroring": 1}, {"scoreStyle": 3}, {"mergeStyle": 0}, {"cuts": 0.3}]
    expected = [aligncluster.cluster(v, **s).to_json(as_bytes=True) for v, s in zip(inputs, settings)]
    got = [[] for _ in inputs]
    failures = []

    def work(which):
        try:
            for _ in range(3):
                got[which].append(aligncluster.cluster(inputs[which], **settings[which]).to_json(as_bytes=True))
        except Exception as error:  # noqa: BLE001 - reported below
            failures.append(error)

    threads = [threading.Thread(target=work, args=(which,)) for which in range(len(inputs))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not failures
    assert got == [[e] * 3 for e in expected]


def test_installed_package_imports_and_runs(tmp_path):
    build = os.environ.get("ALIGNCLUSTER_BUILD_DIR")
    if build is None:
        build = str(pathlib.Path(aligncluster.__file__).resolve().parents[2])
    subprocess.run(["cmake", "--install", build, "--prefix", str(tmp_path)], check=True,
                   stdout=subprocess.DEVNULL)
    version = "python%d.%d" % sys.version_info[:2]
    installed = tmp_path / "lib" / version / "dist-packages"
    assert (installed / "aligncluster" / "__init__.py").is_file()
    environment = dict(os.environ, PYTHONPATH=str(installed))
    done = subprocess.run([sys.executable, "-c",
                           "import aligncluster; print(aligncluster.__file__);"
                           "print(aligncluster.cluster([[1, 2, 3], [2, 3, 4], [3, 5]]).flat(2))"],
                          env=environment, capture_output=True, text=True, check=True)
    assert done.stdout.splitlines()[0].startswith(str(installed))
    assert done.stdout.splitlines()[1] == "[0 0 1]"


def test_merge_warnings_become_python_warnings(tool):
    # Two windows of one signal that overlap in 200 positions: their merge spans 1800.
    signal = np.random.default_rng(2).normal(size=1800).astype(np.float32)
    values = [signal[:1000], signal[800:]]
    with pytest.warns(RuntimeWarning) as caught:
        result = aligncluster.cluster(values, scoreStyle=3)
    assert [str(w.message) for w in caught] == [
        "Warning: merged track length (1800), exceeds MAX_TRACK_LENGTH (1024)",
        "Warning: track has been truncated to MAX_TRACK_LENGTH (1024)"]
    stdout, _, _ = tool(aligncluster.input_document(values, scoreStyle=3)[0])
    assert result.to_json(as_bytes=True) == stdout


def test_failed_runs_release_their_memory():
    # Style 7 scores every pair -1e30: the run ends with "No more scores!" right after
    # filling a score matrix of about 8 MB.
    values = np.random.default_rng(1).normal(size=(1500, 4))
    # The module refuses the style; the tool takes it from a document.
    document = aligncluster.input_document(values)[0].replace('"trackcount":1,', '"trackcount":1,"scoreStyle":7,')

    def resident_bytes():
        with open("/proc/self/statm") as statm:
            return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")

    def failed_run():
        with pytest.raises(aligncluster.Error, match="^Error: No more scores!$"):
            aligncluster.run_document(document)

    for _ in range(3):
        failed_run()
    before = resident_bytes()
    for _ in range(8):
        failed_run()
    assert resident_bytes() - before < 24_000_000
