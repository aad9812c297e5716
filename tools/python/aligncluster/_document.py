"""The input document for the tool, built from NumPy arrays and settings.

Values reach the tool as single-precision floats: every value is rounded to float32
here and written as the shortest text that reads back as that float32.
"""
import json
import numbers

import numpy as np

from . import _core

MAX_TRACK_LENGTH = 1024
MAX_SEQUENCES = 65535
IDENTIFIER_BYTES = 128
TRACK_NAME_BYTES = 64

# Setting key -> kind, in the order the document lists them.
SETTINGS = {
    "mergeStyle": int, "scoreStyle": int, "normalization": int, "weighting": int,
    "usemirroring": int, "cuts": float, "minCommon": float,
}
# The range of every setting, as aligncluster-import checks them: whole settings from
# least to most, fractions from 0 to 1 (cuts below 1).
RANGES = {
    "mergeStyle": (0, 1), "scoreStyle": (0, 3), "normalization": (0, 3), "weighting": (0, 1),
    "usemirroring": (0, 1), "minCommon": (0.0, 1.0), "cuts": (0.0, 1.0),
}
SNAKE_CASE = {
    "merge_style": "mergeStyle", "score_style": "scoreStyle", "use_mirroring": "usemirroring",
    "min_common": "minCommon",
}


def settings_text(settings):
    """The members for the given settings, strictly checked; {} leaves every default."""
    chosen = {}
    for given, value in settings.items():
        key = SNAKE_CASE.get(given, given)
        if key not in SETTINGS:
            raise TypeError("unknown setting %r (settings: %s)" % (given, ", ".join(SETTINGS)))
        if key in chosen:
            raise TypeError("setting %r given twice" % key)
        chosen[key] = value
    members = []
    for key, kind in SETTINGS.items():
        if key not in chosen:
            continue
        value = chosen[key]
        if kind is int:
            if not isinstance(value, numbers.Integral):
                raise TypeError("setting %s takes an integer, not %r" % (key, value))
            value = int(value)
            least, most = RANGES[key]
            if not least <= value <= most:
                raise ValueError("setting %s: %d is outside %d to %d" % (key, value, least, most))
            text = str(value)
        else:
            if not isinstance(value, numbers.Real) or isinstance(value, bool):
                raise TypeError("setting %s takes a number, not %r" % (key, value))
            value = float(value)
            if not np.isfinite(np.float32(value)):
                raise ValueError("setting %s: %r is not a finite single-precision value" % (key, value))
            if not 0.0 <= value <= 1.0 or (key == "cuts" and value == 1.0):
                raise ValueError("setting %s: %r is outside 0 to 1%s"
                                 % (key, value, " (1 excluded)" if key == "cuts" else ""))
            # The shortest text of the double: usually the decimal the caller wrote, which
            # the tool rounds to single precision as it would from its own document.
            text = repr(value)
        members.append('"%s":%s' % (key, text))
    return members


def _is_scalar(item):
    return isinstance(item, (numbers.Real, np.generic)) and not isinstance(item, (bool, np.bool_))


def _tracks_of_sequence(sequence, where):
    """One sequence's tracks as a list of 1-D arrays."""
    if isinstance(sequence, np.ndarray):
        if sequence.ndim == 1:
            return [sequence]
        if sequence.ndim == 2:
            return list(sequence)
        raise ValueError("%s: a sequence is a 1-D array (one track) or 2-D (tracks x positions), "
                         "not %d-D" % (where, sequence.ndim))
    if isinstance(sequence, (list, tuple)):
        if all(_is_scalar(item) for item in sequence):
            return [np.asarray(sequence)]
        tracks = [np.asarray(track) for track in sequence]
        for t, track in enumerate(tracks):
            if track.ndim != 1:
                raise ValueError("%s, track %d: a track is a 1-D list of numbers" % (where, t))
        return tracks
    raise TypeError("%s: a sequence is an array or a list, not %s" % (where, type(sequence).__name__))


def nested_tracks(values, name):
    """values as a list of sequences, each a list of 1-D arrays (its tracks)."""
    if isinstance(values, np.ndarray) or not isinstance(values, (list, tuple)):
        array = np.asarray(values)
        if array.ndim in (2, 3) and 0 in array.shape[1:]:
            raise ValueError("%s: an empty array of shape %s: no %s" % (
                name, array.shape, "positions" if array.shape[-1] == 0 else "tracks"))
        if array.ndim == 2:
            return [[row] for row in array]
        if array.ndim == 3:
            return [list(sequence) for sequence in array]
        raise ValueError("%s: a 2-D array (sequences x positions), a 3-D array (sequences x tracks "
                         "x positions) or a list of sequences, not a %d-D array" % (name, array.ndim))
    sequences = [_tracks_of_sequence(s, "%s[%d]" % (name, i)) for i, s in enumerate(values)]
    for i, tracks in enumerate(sequences):
        if len(tracks) != len(sequences[0]):
            raise ValueError("%s[%d] has %d tracks, %s[0] has %d"
                             % (name, i, len(tracks), name, len(sequences[0])))
    return sequences


def _as_float32(track, where):
    if track.dtype.kind not in "fiu":
        raise TypeError("%s: numbers expected, not %s" % (where, track.dtype))
    with np.errstate(over="ignore"):
        single = track.astype(np.float32)
    if np.any(np.isinf(single) & ~np.isinf(track)):
        raise ValueError("%s: a value beyond the single-precision range" % where)
    return single


def _values_without_padding(track, where):
    """The values up to the trailing NaN padding; NaN elsewhere and infinities are errors."""
    single = _as_float32(track, where)
    missing = np.isnan(single)
    length = len(single) - int(np.argmin(missing[::-1])) if not missing.all() else 0
    if missing[:length].any():
        position = int(np.argmax(missing[:length]))
        raise ValueError("%s: NaN at position %d before the last value (only trailing NaN is "
                         "padding)" % (where, position))
    if np.isinf(single[:length]).any():
        raise ValueError("%s: an infinite value" % where)
    if length > MAX_TRACK_LENGTH:
        raise ValueError("%s: %d values, more than %d" % (where, length, MAX_TRACK_LENGTH))
    if length == 0:
        raise ValueError("%s: no values (a track needs at least one)" % where)
    return single[:length]


def _weights_for(weights, length, given_length, where):
    if weights is None:
        return np.ones(length, dtype=np.float32)
    if len(weights) != given_length:
        raise ValueError("%s: %d weights for %d values" % (where, len(weights), given_length))
    single = _as_float32(weights, where)[:length]
    if not np.isfinite(single).all():
        raise ValueError("%s: a weight that is not finite" % where)
    fractional = np.flatnonzero(single != np.round(single))
    if len(fractional):
        position = int(fractional[0])
        raise ValueError("%s: weight %r at position %d is not a whole number (the merge reads "
                         "weights as whole counts; 1 is usual)" % (where, float(single[position]), position))
    return single


def _text_field(text, capacity, where):
    if not isinstance(text, str):
        raise TypeError("%s: a str, not %s" % (where, type(text).__name__))
    encoded = text.encode("utf-8")
    if len(encoded) > capacity:
        raise ValueError("%s: %d bytes in UTF-8, more than %d" % (where, len(encoded), capacity))
    if b"\0" in encoded:
        raise ValueError("%s: a zero character" % where)
    return json.dumps(text, ensure_ascii=False)


def _names(names, count, capacity, what):
    if names is None:
        return None
    if isinstance(names, (str, bytes)):
        raise TypeError("%s: a list of str, one per %s, not a single %s"
                        % (what, "sequence" if what == "identifiers" else "track", type(names).__name__))
    names = list(names)
    if len(names) != count:
        raise ValueError("%s: %d given for %d" % (what, len(names), count))
    return [_text_field(name, capacity, "%s[%d]" % (what, i)) for i, name in enumerate(names)]


def input_document(values, weights=None, identifiers=None, track_names=None, **settings):
    """The tool's input document (str) for these arrays and settings.

    Returns (document, sequence count, track count)."""
    members = settings_text(settings)
    sequences = nested_tracks(values, "values")
    weight_tracks = None if weights is None else nested_tracks(weights, "weights")
    count = len(sequences)
    if count > MAX_SEQUENCES:
        raise ValueError("values: %d sequences, more than %d" % (count, MAX_SEQUENCES))
    tracks = len(sequences[0]) if sequences else 1
    if weight_tracks is not None and [len(s) for s in weight_tracks] != [len(s) for s in sequences]:
        raise ValueError("weights: not as many sequences and tracks as values")
    identifier_texts = _names(identifiers, count, IDENTIFIER_BYTES, "identifiers")
    name_texts = _names(track_names, tracks, TRACK_NAME_BYTES, "track_names")

    parts = ['{"sequencecount":%d,"trackcount":%d' % (count, tracks)]
    parts.extend("," + member for member in members)
    parts.append(',"sequencelist":[')
    for i, sequence in enumerate(sequences):
        parts.append("," if i else "")
        parts.append("{")
        if identifier_texts is not None:
            parts.append('"identifier":%s,' % identifier_texts[i])
        parts.append('"tracks":[')
        for t, track in enumerate(sequence):
            where = "values[%d], track %d" % (i, t)
            kept = _values_without_padding(track, where)
            weight = None if weight_tracks is None else weight_tracks[i][t]
            kept_weights = _weights_for(weight, len(kept), len(track), where.replace("values", "weights"))
            parts.append("," if t else "")
            parts.append("{")
            if name_texts is not None:
                parts.append('"name":%s,' % name_texts[t])
            parts.append('"trk":[%s],"weight":[%s]}' % (_core.float_list_text(kept),
                                                         _core.float_list_text(kept_weights)))
        parts.append("]}")
    parts.append("]}")
    return "".join(parts), count, tracks
