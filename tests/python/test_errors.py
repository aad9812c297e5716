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
