"""The result object's tree, flat clusters and aligned values."""
import csv
import io
import json
import os
import subprocess
import sys

import numpy as np
import pytest
import scipy.cluster.hierarchy as hierarchy

import aligncluster
from conftest import ROOT

sys.path.insert(0, str(ROOT / "examples"))
import linkage as example_linkage  # noqa: E402


def hand_result(scores):
    """Four inputs A B C D merged as ((C, (A, B)), D): B entered mirrored, A sits at 2,
    B at 0 (reversed), C at -1, and D has no values."""
    tracks = [[1, 2, 3], [4, 5], [6], [], [0], [0], [0]]
    raw = {
        "settings": {}, "messages": b"", "document": b"",
        "identifier": [b"A", b"B", b"C", b"D", b"cluster 1", b"cluster 2", b"cluster 3"],
        "tracks": [[(b"", np.array(t, dtype=np.float32), np.ones(len(t), np.float32), 1)] for t in tracks],
        "order": np.array([-1, -1, -1, -1, 1, 2, 3]),
        "ss1": np.array([-1, -1, -1, -1, 0, 2, 5]),
        "ss2": np.array([-1, -1, -1, -1, 1, 4, 3]),
        "treesize": np.array([1, 1, 1, 1, 2, 3, 4]),
        "cutstart": np.zeros(7, np.int32), "cutend": np.zeros(7, np.int32),
        "shift": np.array([0, 0, 0, 0, 2, -1, 4]),
        "alignmentshift": np.array([2, 0, -1, 5, 0, 0, 0]),
        "mirrored": np.array([0, 1, 0, 0, 0, 0, 0]),
        "distance": np.array([0, 0, 0, 0] + scores, dtype=np.float32),
    }
    return aligncluster.Result(raw)


def test_placement_flat_clusters_and_merge_flags_by_hand():
    result = hand_result([-0.5, -1.0, -2.0])
    nan = np.nan
    aligned = result.aligned(0)
    assert aligned.start == -1
    np.testing.assert_array_equal(aligned.values, np.array([
        [nan, nan, nan, 1, 2, 3],
        [nan, 5, 4, nan, nan, nan],
        [6, nan, nan, nan, nan, nan],
        [nan] * 6], dtype=np.float32))
    assert [result.flat(k).tolist() for k in (1, 2, 3, 4)] == [
        [0, 0, 0, 0], [0, 0, 0, 1], [0, 0, 1, 2], [0, 1, 2, 3]]
    assert result.merge_mirrored.tolist() == [True, False, False]
    with pytest.raises(ValueError):
        result.flat(5)
    with pytest.raises(ValueError, match="either k or score"):
        result.flat(2, score=0.5)
    with pytest.raises(ValueError, match="either k or score"):
        result.flat()


@pytest.mark.parametrize("scores, heights", [
    ([-0.5, -1.0, -2.0], [0.5, 1.0, 2.0]),    # style 1: height = -score
    ([1.5, -1.0, 3.0], [1.5, 4.0, 0.0]),      # a positive top
    ([-0.5, np.nan, -2.0], [0.5, 2.0, 2.0]),  # not finite: the greatest finite height
])
def test_linkage_heights(scores, heights):
    linkage = hand_result(scores).linkage
    assert linkage.tolist() == [[0, 1, heights[0], 2], [2, 4, heights[1], 3], [5, 3, heights[2], 4]]


def test_linkage_on_the_example_is_the_documented_one_and_valid_for_scipy():
    result = aligncluster.run_document((ROOT / "examples" / "profiles.json").read_text())
    rows = np.array(example_linkage.linkage_matrix(json.loads(result.to_json())))
    linkage = result.linkage
    # The document rounds scores to six decimals; the module keeps them whole.
    np.testing.assert_array_equal(linkage[:, [0, 1, 3]], rows[:, [0, 1, 3]])
    np.testing.assert_allclose(linkage[:, 2], rows[:, 2], rtol=0, atol=2e-6)
    assert hierarchy.is_valid_linkage(linkage)
    # The shapes separate (the README reads this tree): 12 bumps, 12 ramps, 8 + 4 waves.
    labels = result.flat(4)
    assert sorted(np.bincount(labels).tolist()) == [4, 8, 12, 12]
    for label in range(4):
        shapes = {i.split("-")[0] for i, l in zip(result.identifiers, labels) if l == label}
        assert len(shapes) == 1


def test_exact_copies_come_out_aligned():
    # Windows of one white-noise signal: correlation 1 only where they truly overlap.
    rng = np.random.default_rng(3)
    signal = rng.normal(size=60).astype(np.float32)
    offsets = rng.integers(0, 9, size=10)
    result = aligncluster.cluster([signal[o:o + 50] for o in offsets], scoreStyle=3, minCommon=0.8)
    aligned = result.aligned(0)
    for row, offset in enumerate(offsets):
        # Column j is position start + j of the frame, value start + j - alignmentshift
        # of the row, and so the signal's value there.
        columns = np.flatnonzero(np.isfinite(aligned.values[row]))
        assert len(columns) == 50
        at = offset + aligned.start + columns - result.alignmentshift[row]
        np.testing.assert_array_equal(aligned.values[row, columns], signal[at])
        # One frame for all: every row's offset into the signal is the same.
        assert offset - result.alignmentshift[row] == offsets[0] - result.alignmentshift[0]


@pytest.mark.skipif("ALIGNCLUSTER_EXPORT" not in os.environ, reason="no export tool built")
@pytest.mark.parametrize("settings", [{"usemirroring": 1}, {"usemirroring": 1, "cuts": 0.3, "scoreStyle": 3}])
def test_aligned_rows_and_flat_clusters_agree_with_the_export_tool(tmp_path, settings):
    rng = np.random.default_rng(5)
    shape = np.sin(np.linspace(0, 6, 70))
    values = []
    for i in range(20):
        start = int(rng.integers(0, 30))
        row = shape[start:start + 40] + rng.normal(0, 0.05, 40)
        values.append([row[::-1] if i % 3 == 0 else row, row * 2])
    result = aligncluster.cluster(values, identifiers=["p%d" % i for i in range(20)], **settings)
    document = tmp_path / "result.json"
    document.write_bytes(result.to_json(as_bytes=True))

    def export(*arguments):
        done = subprocess.run([os.environ["ALIGNCLUSTER_EXPORT"], *arguments, str(document)],
                              capture_output=True, text=True, check=True)
        return list(csv.reader(io.StringIO(done.stdout)))

    for track in (0, 1):
        header, *rows = export("aligned", "--track", str(track))
        aligned = result.aligned(track)
        assert int(header[1]) == aligned.start and len(header) - 1 == aligned.values.shape[1]
        assert [row[0] for row in rows] == result.identifiers
        theirs = np.array([[float(cell) if cell else np.nan for cell in row[1:]] for row in rows])
        # They read the document's six decimals; the module keeps the float32 values.
        np.testing.assert_allclose(aligned.values, theirs, rtol=0, atol=1e-6)
    for k in (2, 5):
        _, *rows = export("clusters", "--k", str(k))
        assert [int(row[1]) - 1 for row in rows] == result.flat(k).tolist()
    # Thresholds between merge scores, where the document's six decimals decide alike.
    ordered = np.sort(result.scores.astype(np.float64))
    for score in (ordered[0] - 1, (ordered[4] + ordered[5]) / 2, (ordered[-2] + ordered[-1]) / 2, ordered[-1] + 1):
        _, *rows = export("clusters", "--score", "%.9g" % score)
        assert [int(row[1]) - 1 for row in rows] == result.flat(score=score).tolist()
