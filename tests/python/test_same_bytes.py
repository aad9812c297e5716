"""The module's result document is the tool's, byte for byte, and the result object
holds what that document says."""
import json

import numpy as np
import pytest

import aligncluster
from conftest import ROOT, plain_document


def shaped_profiles(seed, count, tracks, length, ragged):
    """Noisy copies of three shapes at random offsets, a third of them reversed;
    ragged lengths padded with NaN when `ragged` is "nan", a list when "list"."""
    rng = np.random.default_rng(seed)
    grid = np.linspace(0, 3, 3 * length)
    shapes = [np.exp(-(grid - 1.5) ** 2 * 4), np.sin(grid * 4), grid / 3]
    sequences = []
    for _ in range(count):
        shape = shapes[rng.integers(3)]
        size = int(rng.integers(length // 2, length + 1)) if ragged else length
        start = int(rng.integers(0, len(grid) - size))
        tracks_of = []
        for t in range(tracks):
            values = shape[start:start + size] * (t + 1) + rng.normal(0, 0.05, size)
            tracks_of.append(values[::-1] if rng.random() < 1 / 3 else values)
        sequences.append(tracks_of)
    if ragged == "nan":
        padded = np.full((count, tracks, length), np.nan)
        for i, tracks_of in enumerate(sequences):
            for t, values in enumerate(tracks_of):
                padded[i, t, :len(values)] = values
        return sequences, padded
    if ragged == "list":
        return sequences, [[list(v) for v in s] for s in sequences]
    array = np.array(sequences)
    return sequences, array[:, 0, :] if tracks == 1 else array


def integer_weights(seed, sequences):
    rng = np.random.default_rng(seed + 1)
    return [[rng.integers(1, 4, len(values)).astype(float) for values in s] for s in sequences]


CASES = [
    # id, seed, count, tracks, length, ragged, weighted, settings
    ("defaults-2d", 1, 12, 1, 30, None, False, {}),
    ("mirroring-3d", 2, 16, 3, 24, None, False, {"usemirroring": 1}),
    ("nan-padding-weights", 3, 10, 2, 40, "nan", True,
     {"usemirroring": 1, "scoreStyle": 0, "normalization": 1, "cuts": 0.2}),
    ("ragged-list", 4, 9, 2, 20, "list", True,
     {"scoreStyle": 2, "normalization": 2, "mergeStyle": 0, "minCommon": 0.5}),
    ("style3-unweighted", 5, 11, 1, 25, None, False,
     {"scoreStyle": 3, "normalization": 0, "weighting": 0, "cuts": 0, "usemirroring": 1}),
]


def check_matches_document(result):
    """Every tree field and every track of the result object is what its document says."""
    document = json.loads(result.to_json(), parse_float=str)
    listed = document["sequencelist"]
    n = result.n
    assert len(listed) == (2 * n - 1 if n else 0)
    assert [s["identifier"] for s in listed[:n]] == result.identifiers
    for field, values in [("alignmentshift", result.alignmentshift), ("mirrored", result.mirrored),
                          ("order", result.order), ("treesize", result.treesize)]:
        assert [s[field] for s in listed] == list(values), field
    merges = listed[n:]
    assert [[s["ss1"], s["ss2"]] for s in merges] == result.children.tolist()
    assert [s["shift"] for s in merges] == list(result.shifts)
    assert [[s["cutstart"], s["cutend"]] for s in merges] == result.cuts.tolist()
    assert [s["distance"] for s in merges] == ["%f" % d for d in result.scores]
    for node, sequence in enumerate(listed):
        for t, track in enumerate(sequence["tracks"]):
            profile = result.profile(node, t)
            assert track["name"] == profile.name
            shown = [("%f" % v) if np.isfinite(v) else None for v in profile.values]
            assert track["trk"] == shown
            assert track["weight"] == ["%f" % w for w in profile.weights]


@pytest.mark.parametrize("case", CASES, ids=[c[0] for c in CASES])
def test_generated_documents(tool, case):
    _, seed, count, tracks, length, ragged, weighted, settings = case
    sequences, values = shaped_profiles(seed, count, tracks, length, ragged)
    weights = integer_weights(seed, sequences) if weighted else None
    given_weights = weights
    if weighted and ragged == "nan":
        given_weights = np.ones_like(values)
        for i, s in enumerate(weights):
            for t, w in enumerate(s):
                given_weights[i, t, :len(w)] = w
    identifiers = ["profile %d \"%s\"" % (i, "é" * (i % 3)) for i in range(count)]
    names = ["track %d" % t for t in range(tracks)]

    result = aligncluster.cluster(values, weights=given_weights, identifiers=identifiers,
                                  track_names=names, **settings)
    stdout, stderr, status = tool(plain_document(sequences, weights, identifiers, names, **settings))
    assert status == 0, stderr
    assert result.to_json(as_bytes=True) == stdout
    # The tool's messages but for the processing time, which only the tool prints;
    # progress lines come from the scoring threads in any order.
    tool_lines = [line for line in stderr.splitlines() if not line.startswith("Processing time:")]
    assert sorted(result.log.splitlines()) == sorted(tool_lines)
    check_matches_document(result)
    if settings.get("usemirroring"):
        assert result.merge_mirrored.any(), "the fixture should exercise mirrored merges"


def test_bundled_example_from_arrays_and_as_document(tool):
    text = (ROOT / "examples" / "profiles.json").read_text()
    expected, _, status = tool(text)
    assert status == 0
    assert aligncluster.run_document(text).to_json(as_bytes=True) == expected

    example = json.loads(text)
    listed = example["sequencelist"]
    settings = {k: v for k, v in example.items() if k not in ("sequencelist", "sequencecount", "trackcount")}
    result = aligncluster.cluster(
        [[t["trk"] for t in s["tracks"]] for s in listed],
        weights=[[t["weight"] for t in s["tracks"]] for s in listed],
        identifiers=[s["identifier"] for s in listed],
        track_names=[t["name"] for t in listed[0]["tracks"]], **settings)
    assert result.to_json(as_bytes=True) == expected
    check_matches_document(result)


def test_values_reach_the_tool_as_the_same_float32(tool):
    # Full mantissas over a wide range of magnitudes, subnormals, negative zero, integers
    # beyond 2^24, values whose shortest text has an exponent.
    rng = np.random.default_rng(7)
    values = (rng.normal(size=(4, 64)) * 10.0 ** rng.integers(-20, 15, size=(4, 64))).astype(np.float32)
    values[0, :8] = [-0.0, 1e-45, 1.1754942e-38, 16777217, 3e10, 1e-7, 0.1, 123456789]
    result = aligncluster.cluster(values, usemirroring=1)
    stdout, _, _ = tool(plain_document([[row] for row in values], usemirroring=1))
    assert result.to_json(as_bytes=True) == stdout
    for i in range(4):
        assert result.profile(i).values.tobytes() == values[i].tobytes()
