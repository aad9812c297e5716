"""Hierarchical clustering of numeric profiles while aligning them, in-process.

    import aligncluster
    result = aligncluster.cluster(values, usemirroring=1)
    result.linkage, result.flat(3), result.aligned(0), result.to_json()

The clustering is the command-line tool's own, run inside this process: one run at a
time, the tool's messages kept in Result.log, its errors raised as aligncluster.Error.
"""
import warnings

from . import _core
from ._document import input_document
from ._estimator import AlignCluster
from ._read import read_result
from ._result import Aligned, Profile, Result

__version__ = _core.version

__all__ = ["AlignCluster", "Aligned", "Error", "Profile", "Result", "cluster", "input_document", "read_result", "run_document"]


class Error(RuntimeError):
    """The tool ended the run with an error; str(error) is its message and
    error.log everything it wrote on standard error until then."""

    def __init__(self, message, log):
        super().__init__(message)
        self.log = log


def _run(document, track_names=None):
    raw = _core.run(document)
    if "error" in raw:
        raise Error(raw["error"].decode("utf-8", "replace"), raw["messages"].decode("utf-8", "replace"))
    result = Result(raw, track_names)
    for line in result.log.splitlines():
        if line.startswith("Warning:"):
            warnings.warn(line, RuntimeWarning, stacklevel=3)
    return result


def run_document(document):
    """Runs the tool on an input document (str or bytes), as `aligncluster < document`."""
    if isinstance(document, str):
        document = document.encode("utf-8")
    if not isinstance(document, bytes):
        raise TypeError("document: str or bytes, not %s" % type(document).__name__)
    return _run(document)


def cluster(values, weights=None, identifiers=None, track_names=None, **settings):
    """Clusters the sequences of `values`.

    values: a 2-D array (sequences x positions, one track), a 3-D array (sequences x
    tracks x positions), or a list of sequences, each a 1-D array (one track) or a
    list of 1-D arrays (its tracks, each as long as it needs). Trailing NaN is padding
    and cut off; any other NaN or an infinity is an error.
    weights: the same shape as values (weights at padding positions are ignored);
    None gives every value weight 1.
    identifiers, track_names: str per sequence and per track; None writes none.
    settings: the document's keys mergeStyle, scoreStyle, normalization, weighting,
    usemirroring, cuts, minCommon (or merge_style, score_style, use_mirroring,
    min_common); any other raises TypeError.
    """
    document, _, _ = input_document(values, weights, identifiers, track_names, **settings)
    return _run(document.encode("utf-8"), track_names)
