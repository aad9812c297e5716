"""Shared by the module's tests: the built tool, and documents written independently
of the module, to hold the module's results against."""
import json
import os
import pathlib
import subprocess

import numpy as np
import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]


@pytest.fixture(scope="session")
def tool():
    """Runs the built command-line tool on a document: (stdout bytes, stderr text, status)."""
    binary = os.environ.get("ALIGNCLUSTER_BINARY", str(ROOT / "build" / "aligncluster"))

    def run(document):
        data = document.encode("utf-8") if isinstance(document, str) else document
        done = subprocess.run([binary], input=data, capture_output=True, timeout=120)
        return done.stdout, done.stderr.decode("utf-8", "replace"), done.returncode

    return run


def plain_document(sequences, weights=None, identifiers=None, track_names=None, **settings):
    """The input document written the plain way: every value the double of its float32,
    trailing NaN dropped, weight 1 where none are given. sequences[i][t] is a 1-D array."""
    listed = []
    for i, tracks in enumerate(sequences):
        entry = {}
        if identifiers is not None:
            entry["identifier"] = identifiers[i]
        entry["tracks"] = []
        for t, track in enumerate(tracks):
            values = np.asarray(track, dtype=np.float64).astype(np.float32)
            kept = len(values)
            while kept and np.isnan(values[kept - 1]):
                kept -= 1
            weight = (np.ones(kept) if weights is None
                      else np.asarray(weights[i][t], dtype=np.float64).astype(np.float32)[:kept])
            member = {}
            if track_names is not None:
                member["name"] = track_names[t]
            member["trk"] = [float(v) for v in values[:kept]]
            member["weight"] = [float(w) for w in weight]
            entry["tracks"].append(member)
        listed.append(entry)
    document = {"sequencecount": len(sequences), "trackcount": len(sequences[0]) if sequences else 1}
    document.update(settings)
    document["sequencelist"] = listed
    return json.dumps(document)
