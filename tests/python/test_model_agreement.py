"""The export's model of a result (tools/common/result_model.*) and the module's Result
follow the same rules: on the same runs they agree on the root, the merges, the order
of the leaves, the frame and the placement of every track in it."""
import csv
import io
import os
import pathlib
import subprocess

import numpy as np
import pytest
from scipy.cluster import hierarchy

import aligncluster

ROOT = pathlib.Path(__file__).resolve().parents[2]
FIXTURES = [ROOT / "examples" / "profiles.json"] + [
    ROOT / "tests" / "oracle" / "fixtures" / name
    for name in ("mirrored_subtrees.json", "mirrored_subtrees_trimmed.json", "ties_odd_count.json",
                 "truncated_merge.json")]


def export(document, *arguments):
    done = subprocess.run([os.environ["ALIGNCLUSTER_EXPORT"], *arguments, str(document)], capture_output=True,
                          check=True)
    return done.stdout


def table(document, *arguments):
    return list(csv.reader(io.StringIO(export(document, *arguments).decode())))


@pytest.mark.skipif("ALIGNCLUSTER_EXPORT" not in os.environ, reason="no export tool built")
@pytest.mark.filterwarnings("ignore::RuntimeWarning")  # the truncation warnings of one fixture
@pytest.mark.parametrize("fixture", FIXTURES, ids=lambda path: path.name)
def test_the_export_and_the_module_read_one_tree_and_frame(tmp_path, fixture):
    result = aligncluster.run_document(fixture.read_text())
    document = tmp_path / "result.json"
    document.write_bytes(result.to_json(as_bytes=True))

    # The merges: children and sizes exactly; heights from the document's six decimals.
    theirs = np.loadtxt(io.BytesIO(export(document, "linkage")), delimiter=",", ndmin=2)
    np.testing.assert_array_equal(theirs[:, [0, 1, 3]], result.linkage[:, [0, 1, 3]])
    np.testing.assert_allclose(theirs[:, 2], result.linkage[:, 2], rtol=0, atol=2e-6)
    # The root: the last node, the one profile exported by default.
    root = table(document, "profiles", "--track", "0")[1][0]
    assert root == result.node_identifiers[2 * result.n - 2]
    # The leaves in tree order, the first child first, as the dendrogram of the linkage.
    header, *rows = table(document, "aligned", "--order", "tree")
    order = hierarchy.leaves_list(result.linkage)
    assert [row[0] for row in rows] == [result.identifiers[leaf] for leaf in order]
    # The frame and every track placed in it, in tree order.
    for track in range(result.track_count):
        placed = np.load(io.BytesIO(export(document, "aligned", "--order", "tree", "--track", str(track),
                                           "--format", "npy")))
        aligned = result.aligned(track)
        header = table(document, "aligned", "--track", str(track))[0]
        assert int(header[1]) == aligned.start and len(header) - 1 == aligned.values.shape[1]
        np.testing.assert_array_equal(np.isnan(placed), np.isnan(aligned.values[order]))
        np.testing.assert_allclose(placed, aligned.values[order], rtol=0, atol=1e-6)
