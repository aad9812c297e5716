"""Bad input gives a clear Python error; the tool's own errors are raised with its
message, and the process goes on and runs again."""
import numpy as np
import pytest

import aligncluster

GOOD = np.arange(12, dtype=float).reshape(3, 4)
NAN_INSIDE = np.array([[1, np.nan, 3, 4], [1, 2, 3, 4]], dtype=float)


@pytest.mark.parametrize("arguments, error, words", [
    (dict(values=np.arange(4.0)), ValueError, "not a 1-D array"),
    (dict(values=np.zeros((2, 1, 1, 3))), ValueError, "not a 4-D array"),
    (dict(values=np.zeros((2, 1025))), ValueError, "1025 values, more than 1024"),
    (dict(values=np.zeros((65536, 1))), ValueError, "65536 sequences, more than 65535"),
    (dict(values=NAN_INSIDE), ValueError, "NaN at position 1 before the last value"),
    (dict(values=np.array([[1, np.inf], [1, 2]])), ValueError, "infinite"),
    (dict(values=np.array([[1e39, 1], [1, 2]])), ValueError, "beyond the single-precision range"),
    (dict(values=np.array([["a", "b"], ["c", "d"]])), TypeError, "numbers expected"),
    (dict(values=[[1, 2], [[1, 2], [3]]]), ValueError, "values[1] has 2 tracks, values[0] has 1"),
    (dict(values=[[1, 2], "ab"]), TypeError, "a sequence is an array or a list"),
    (dict(values=GOOD, weights=np.ones((3, 5))), ValueError, "5 weights for 4 values"),
    (dict(values=GOOD, weights=np.where(GOOD == 5, np.nan, 1)), ValueError, "weight that is not finite"),
    (dict(values=GOOD, identifiers=["a", "b"]), ValueError, "identifiers: 2 given for 3"),
    (dict(values=GOOD, identifiers=["a", "b", "x" * 129]), ValueError, "129 bytes in UTF-8, more than 128"),
    (dict(values=GOOD, track_names=["a\0b"]), ValueError, "zero character"),
    (dict(values=GOOD, mirror=1), TypeError, "unknown setting 'mirror'"),
    (dict(values=GOOD, mergeStyle=1.0), TypeError, "mergeStyle takes an integer"),
    (dict(values=GOOD, cuts=float("nan")), ValueError, "cuts: nan is not a finite"),
    (dict(values=GOOD, min_common=0.5, minCommon=0.5), TypeError, "minCommon' given twice"),
    # Settings in the ranges the import allows, rather than a run that ends in
    # "No more scores!".
    (dict(values=GOOD, scoreStyle=99), ValueError, "setting scoreStyle: 99 is outside 0 to 3"),
    (dict(values=GOOD, normalization=-1), ValueError, "setting normalization: -1 is outside 0 to 3"),
    (dict(values=GOOD, merge_style=2), ValueError, "setting mergeStyle: 2 is outside 0 to 1"),
    (dict(values=GOOD, weighting=2), ValueError, "setting weighting: 2 is outside 0 to 1"),
    (dict(values=GOOD, usemirroring=-1), ValueError, "setting usemirroring: -1 is outside 0 to 1"),
    (dict(values=GOOD, minCommon=2), ValueError, "setting minCommon: 2.0 is outside 0 to 1"),
    (dict(values=GOOD, cuts=1), ValueError, "setting cuts: 1.0 is outside 0 to 1 (1 excluded)"),
    (dict(values=GOOD, cuts=-0.1), ValueError, "setting cuts: -0.1 is outside 0 to 1"),
    (dict(values=GOOD, identifiers="abc"), TypeError,
     "identifiers: a list of str, one per sequence, not a single str"),
    (dict(values=GOOD, track_names="t"), TypeError, "track_names: a list of str, one per track"),
    (dict(values=np.zeros((3, 0))), ValueError, "values: an empty array of shape (3, 0): no positions"),
    (dict(values=np.zeros((3, 0, 4))), ValueError, "values: an empty array of shape (3, 0, 4): no tracks"),
    (dict(values=[[1, 2], [np.nan]]), ValueError, "values[1], track 0: no values"),
    # The merge reads weights as whole counts: 0.5 would count as 0.
    (dict(values=GOOD, weights=np.full((3, 4), 0.5)), ValueError,
     "weights[0], track 0: weight 0.5 at position 0 is not a whole number"),
    (dict(values=GOOD, weights=np.where(GOOD == 6, 2.25, 1)), ValueError,
     "weights[1], track 0: weight 2.25 at position 2 is not a whole number"),
])
def test_bad_input_raises_before_any_run(arguments, error, words):
    with pytest.raises(error) as raised:
        aligncluster.cluster(**arguments)
    assert words in str(raised.value)


@pytest.mark.parametrize("document", [
    "{",
    '{"sequencecount": 1} x',
    '{"sequencecount": 70000}',
    '{"trackcount": 1}',
    '{"sequencecount": 2, "trackcount": 1, "sequencelist": [{"tracks": [{"trk": [1]}]}]}',
    # No weights: every weight 0, nothing to score (the error a new user meets first).
    '{"sequencecount": 3, "trackcount": 1, "sequencelist": [{"tracks": [{"trk": [1, 2, 3]}]}, '
    '{"tracks": [{"trk": [2, 3, 4]}]}, {"tracks": [{"trk": [5, 3, 4]}]}]}',
    '{"sequencecount": 2, "trackcount": 1, "mergeStyle": 7, "sequencelist": ['
    '{"tracks": [{"trk": [1, 2], "weight": [1, 1]}]}, {"tracks": [{"trk": [2, 3], "weight": [1, 1]}]}]}',
])
def test_tool_errors_raise_its_message_and_the_next_run_is_clean(tool, document):
    stdout, stderr, status = tool(document)
    assert status == 1 and stdout == b""
    with pytest.raises(aligncluster.Error) as raised:
        aligncluster.run_document(document)
    # The message is the tool's last line on standard error, the log all of them
    # (progress lines come from the scoring threads in any order).
    assert str(raised.value) + "\n" == stderr.splitlines(keepends=True)[-1]
    assert sorted(raised.value.log.splitlines()) == sorted(stderr.splitlines())

    expected, _, _ = tool(aligncluster.input_document(GOOD, usemirroring=1)[0])
    assert aligncluster.cluster(GOOD, usemirroring=1).to_json(as_bytes=True) == expected


@pytest.mark.parametrize("call, words", [
    (lambda r: r.profile(5), "node 5: a node number from 0 to 4 (inputs 0 to 2, then the clusters)"),
    (lambda r: r.profile(-1), "node -1: a node number from 0 to 4"),
    (lambda r: r.profile(1.0), "node 1.0: a node number"),
    (lambda r: r.profile(0, track=1), "track 1: a track number from 0 to 0"),
    (lambda r: r.aligned(2), "track 2: a track number from 0 to 0"),
])
def test_nodes_and_tracks_out_of_range_are_named(call, words):
    with pytest.raises(IndexError) as raised:
        call(aligncluster.cluster(GOOD))
    assert words in str(raised.value)


def test_whole_weights_other_than_one_are_taken():
    weights = np.where(GOOD > 6, 3.0, 1.0)
    assert aligncluster.cluster(GOOD, weights=weights).profile(2).weights.tolist() == [3, 3, 3, 3]
