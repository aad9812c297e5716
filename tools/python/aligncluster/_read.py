"""A Result from a result document that the tool or the MPI tool wrote."""
import json
import os

import numpy as np

from . import _core
from ._result import Result

SETTING_KEYS = ("mergeStyle", "scoreStyle", "normalization", "weighting", "usemirroring")
NODE_KEYS = ("order", "ss1", "ss2", "cutstart", "cutend", "treesize", "mirrored", "shift", "alignmentshift")


def _document_bytes(source):
    if isinstance(source, bytes):
        return source
    if isinstance(source, str) and source.lstrip().startswith(("{", "null")):
        return source.encode("utf-8", "surrogateescape")
    if isinstance(source, (str, os.PathLike)):
        with open(source, "rb") as file:
            return file.read()
    raise TypeError("read_result takes a path, or a document as str or bytes, not %s"
                    % type(source).__name__)


def _without_null_lines(document):
    """The document without the "null" lines that the tool writes before it for the
    input's JSON nulls."""
    while document.startswith(b"null\n"):
        document = document[len(b"null\n"):]
    return document


def _raw_text(text):
    return text.encode("utf-8", "surrogatepass")


class _Numbers:
    """The document's floating-point numbers, taken in the order it lists them."""

    def __init__(self, document):
        self._values = _core.document_floats(document)
        self._next = 0

    def take(self, count):
        taken = self._values[self._next:self._next + count]
        if len(taken) != count:
            raise ValueError("not a result document: fewer numbers than its lists hold")
        self._next += count
        return taken.copy()


def _nodes(parsed, numbers):
    nodes = {key: [] for key in NODE_KEYS}
    identifiers, tracks, distance = [], [], []
    for position, sequence in enumerate(parsed["sequencelist"]):
        lacking = [key for key in ("identifier", "tracks", "distance") + NODE_KEYS if key not in sequence]
        if lacking:
            raise ValueError("not a result document: sequence %d lacks %s" % (position, ", ".join(lacking)))
        try:
            identifiers.append(_raw_text(sequence["identifier"]))
            node_tracks = []
            for track in sequence["tracks"]:
                values = numbers.take(len(track["trk"]))
                weights = numbers.take(len(track["weight"]))
                node_tracks.append((_raw_text(track["name"]), values, weights, int(track["active"])))
            tracks.append(node_tracks)
            distance.append(numbers.take(1)[0])
            for key in NODE_KEYS:
                nodes[key].append(int(sequence[key]))
        except (KeyError, TypeError) as missing:
            raise ValueError("not a result document: sequence %d lacks %s" % (position, missing)) from None
    raw = {key: np.array(values, dtype=np.int32) for key, values in nodes.items()}
    raw.update(identifier=identifiers, tracks=tracks, distance=np.array(distance, dtype=np.float32))
    return raw


def read_result(source):
    """The Result of a document that `aligncluster` or `aligncluster-mpi` wrote, with
    six decimals or --exact-numbers; "null" lines before it are passed over.

    source: a path (str or os.PathLike) or the document itself (bytes, or a str that
    starts with "{" or "null"). Its members are those of the Result of the run that
    wrote it, as far as the document's numbers hold them (six decimals lose digits),
    with an empty log; to_json() gives the tool's default document."""
    document = _without_null_lines(_document_bytes(source))
    try:
        parsed = json.loads(document)
    except ValueError as error:
        raise ValueError("not a JSON document: %s" % error) from None
    if not isinstance(parsed, dict) or not isinstance(parsed.get("sequencelist"), list):
        raise ValueError('not a result document: no "sequencelist"')
    numbers = _Numbers(document)
    settings = {}
    try:
        for key in SETTING_KEYS:
            settings[key] = int(parsed[key])
    except KeyError as missing:
        raise ValueError("not a result document: no setting %s" % missing) from None
    cuts, min_common = numbers.take(2)
    settings.update(cuts=float(cuts), minCommon=float(min_common))
    raw = _nodes(parsed, numbers)
    raw.update(settings=settings, messages=b"")
    raw["document"] = document
    names = [name.decode("utf-8", "surrogateescape") for name, _, _, _ in raw["tracks"][0]] if raw["tracks"] else []
    result = Result(raw, names if any(names) else None)
    # The document as the tool writes it by default, whichever form was read.
    raw["document"] = _core.document_with_floats(document, result._document_floats(), False)
    return result
