"""Results read back from documents: the module's own in both number forms, the tool's
and the MPI tool's. Exact numbers read back to the same single-precision values."""
import os
import shutil
import subprocess
import tempfile

import numpy as np
import pytest

import aligncluster
from aligncluster import _core

INTEGER_MEMBERS = ("n", "settings", "track_names", "identifiers", "node_identifiers", "track_count",
                   "order", "treesize", "alignmentshift", "mirrored", "children", "shifts", "cuts",
                   "merge_mirrored")
FLOAT_MEMBERS = ("scores", "linkage")


def member_values(result):
    """Every public member of a Result, methods called on every node, track and count."""
    values = {name: getattr(result, name) for name in INTEGER_MEMBERS + FLOAT_MEMBERS}
    values["frame"] = result.frame()
    for node in range(len(result.order)):
        for track in range(result.track_count):
            values["profile", node, track] = tuple(result.profile(node, track))
    for track in range(result.track_count):
        values["aligned", track] = tuple(result.aligned(track))
    for k in range(1, result.n + 1):
        values["flat", k] = result.flat(k)
    values["to_json"] = result.to_json(as_bytes=True)
    values["exact"] = result.to_json(as_bytes=True, exact_numbers=True)
    return values


def assert_same_members(theirs, ours, float_tolerance=0.0):
    mine, other = member_values(ours), member_values(theirs)
    assert mine.keys() == other.keys()
    for key in mine:
        a, b = mine[key], other[key]
        if isinstance(a, tuple):  # Profile or Aligned
            assert len(a) == len(b)
            for x, y in zip(a, b):
                if isinstance(x, np.ndarray):
                    np.testing.assert_allclose(x, y, rtol=0, atol=float_tolerance, err_msg=str(key))
                else:
                    assert x == y, key
        elif isinstance(a, np.ndarray):
            tolerance = float_tolerance if a.dtype.kind == "f" else 0
            np.testing.assert_allclose(a, b, rtol=0, atol=tolerance, err_msg=str(key))
        elif key == "exact" and float_tolerance:
            continue  # six decimals read back cannot give the exact digits
        else:
            assert a == b, key


def sample(seed=3, scale=1.0):
    rng = np.random.default_rng(seed)
    shape = np.sin(np.linspace(0, 6, 60))
    values = []
    for i in range(12):
        start = int(rng.integers(0, 20))
        row = (shape[start:start + 30 + i] + rng.normal(0, 0.1, 30 + i)) * scale
        values.append([row[::-1] if i % 3 == 0 else row, row * 2])
    # Strings that look like the members that hold numbers must stay strings.
    identifiers = ['"trk":[1.5]', 'back\\slash "distance":2'] + ["p%d" % i for i in range(2, 12)]
    return values, identifiers


@pytest.mark.parametrize("scale", [1.0, 1e-7, 1e30, 1e-40], ids=["ordinary", "1e-7", "1e30", "subnormal"])
def test_exact_numbers_read_back_to_the_same_floats(scale):
    values, identifiers = sample(scale=scale)
    result = aligncluster.cluster(values, identifiers=identifiers, track_names=["a", "b"], usemirroring=1,
                                  cuts=0.1234567, minCommon=0.3)
    exact = result.to_json(as_bytes=True, exact_numbers=True)
    read = _core.document_floats(exact)
    assert read.view(np.uint32).tolist() == result._document_floats().view(np.uint32).tolist()
    assert_same_members(aligncluster.read_result(exact), result)


def test_random_bit_patterns_round_trip_through_the_exact_form():
    bits = np.random.default_rng(8).integers(0, 2**32, size=20000, dtype=np.uint64).astype(np.uint32)
    floats = bits.view(np.float32)
    floats = floats[np.isfinite(floats)]
    text = _core.float_list_text(floats)
    document = ('{"cuts":0,"minCommon":0,"sequencelist":[{"tracks":[{"trk":[%s],"weight":[]}],"distance":0}]}'
                % text).encode()
    assert _core.document_floats(document)[2:-1].view(np.uint32).tolist() == floats.view(np.uint32).tolist()


def test_negative_zero_keeps_its_sign_in_both_forms(tool):
    values = [[-0.0, 1.0, 2.0], [0.0, 1.5, 2.5], [-0.0, -1.0, 3.0]]
    result = aligncluster.cluster(values)
    stdout, _, status = tool(aligncluster.input_document(values)[0])
    assert status == 0 and result.to_json(as_bytes=True) == stdout
    assert stdout.startswith(b'{"mergeStyle"') and b'"trk":[-0.000000,1.000000' in stdout
    assert b'"trk":[-0.0,1,2]' in result.to_json(as_bytes=True, exact_numbers=True)
    assert np.signbit(aligncluster.read_result(stdout).profile(0).values[0])


@pytest.mark.skipif("ALIGNCLUSTER_IMPORT" not in os.environ, reason="no import tool built")
def test_a_table_through_the_import_and_the_tool_gives_the_modules_result(tool, tmp_path):
    table = tmp_path / "profiles.csv"
    table.write_text("a,-0.000,1.5,2\nb,0.25,1,2.5\nc,-0.000,-1,3\n")
    done = subprocess.run([os.environ["ALIGNCLUSTER_IMPORT"], str(table)], capture_output=True, check=True)
    stdout, _, status = tool(done.stdout)
    values = [[-0.0, 1.5, 2.0], [0.25, 1.0, 2.5], [-0.0, -1.0, 3.0]]
    assert status == 0
    ours = aligncluster.cluster(values, identifiers=["a", "b", "c"], track_names=["profiles"])
    assert ours.to_json(as_bytes=True) == stdout


def test_six_decimals_read_back_give_the_same_document_and_tree():
    values, identifiers = sample()
    result = aligncluster.cluster(values, identifiers=identifiers, usemirroring=1)
    read = aligncluster.read_result(result.to_json())
    assert_same_members(read, result, float_tolerance=1e-6)
    assert read.log == ""


def test_the_tools_output_file_with_null_lines_reads_as_the_run(tool, tmp_path):
    values, identifiers = sample(seed=9)
    document = aligncluster.input_document(values, identifiers=identifiers)[0]
    document = document.replace('{"sequencecount"', '{"note":null,"sequencecount"', 1)
    stdout, _, status = tool(document)
    assert status == 0 and stdout.startswith(b"null\n")
    path = tmp_path / "result.json"
    path.write_bytes(stdout)
    ran = aligncluster.run_document(document)
    for source in (path, str(path), stdout, stdout.decode()):
        assert_same_members(aligncluster.read_result(source), ran, float_tolerance=1e-6)


def tool_has_exact_numbers():
    binary = os.environ.get("ALIGNCLUSTER_BINARY")
    if binary is None:
        return False
    done = subprocess.run([binary, "--help"], capture_output=True, text=True)
    return "--exact-numbers" in done.stdout


@pytest.mark.skipif(not tool_has_exact_numbers(), reason="the tool has no --exact-numbers")
def test_exact_numbers_are_the_tools_byte_for_byte():
    values, identifiers = sample(seed=4, scale=1e-4)
    document = aligncluster.input_document(values, identifiers=identifiers, usemirroring=1)[0]
    done = subprocess.run([os.environ["ALIGNCLUSTER_BINARY"], "--exact-numbers"], input=document.encode(),
                          capture_output=True, check=True)
    result = aligncluster.run_document(document)
    assert result.to_json(as_bytes=True, exact_numbers=True) == done.stdout
    assert_same_members(aligncluster.read_result(done.stdout), result)


def run_mpi(document, ranks, *options):
    launcher = shutil.which("mpirun")
    with tempfile.TemporaryDirectory() as session:
        done = subprocess.run(
            [launcher, "-q", "--oversubscribe", "--allow-run-as-root", "--bind-to", "none", "--mca", "btl",
             "self,vader", "--mca", "btl_vader_single_copy_mechanism", "none", "--mca", "orte_tmpdir_base",
             session, "-np", str(ranks), os.environ["ALIGNCLUSTER_MPI"], *options],
            input=document.encode(), capture_output=True, timeout=120)
    assert done.returncode == 0, done.stderr.decode(errors="replace")
    return done.stdout


@pytest.mark.skipif("ALIGNCLUSTER_MPI" not in os.environ or shutil.which("mpirun") is None,
                    reason="no MPI tool built")
def test_the_mpi_tools_output_reads_as_the_run():
    values, identifiers = sample(seed=6)
    document = aligncluster.input_document(values, identifiers=identifiers, usemirroring=1)[0]
    ran = aligncluster.run_document(document)
    assert_same_members(aligncluster.read_result(run_mpi(document, 2)), ran, float_tolerance=1e-6)
    exact = run_mpi(document, 2, "--exact-numbers")
    assert exact == ran.to_json(as_bytes=True, exact_numbers=True)
    assert_same_members(aligncluster.read_result(exact), ran)


@pytest.mark.parametrize("source, error, words", [
    ("{", ValueError, "not a JSON document"),
    ('{"mergeStyle":1}', ValueError, 'not a result document: no "sequencelist"'),
    ('{"sequencelist":[]}', ValueError, "not a result document: no setting 'mergeStyle'"),
    (b'{"mergeStyle":1,"scoreStyle":1,"normalization":3,"weighting":1,"usemirroring":0,"cuts":0.1,'
     b'"minCommon":0.2,"sequencelist":[{"identifier":"a","tracks":[]}]}', ValueError, "sequence 0 lacks"),
    (3, TypeError, "read_result takes a path"),
])
def test_documents_that_are_no_result_are_refused(source, error, words):
    with pytest.raises(error) as raised:
        aligncluster.read_result(source)
    assert words in str(raised.value)
