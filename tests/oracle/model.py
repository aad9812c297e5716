"""A plain model of the whole tool: reads one input document, clusters it and gives the
standard output, the standard error (without the processing time) and the exit status.

Written to be obviously right rather than fast. Every single-precision value is a Python
float that holds an exact f32; every operation rounds its double result once with f32(),
which gives the correctly rounded single-precision result for +, -, *, / and sqrt of f32
operands. The few steps the tool keeps in double stay in double here.
"""

import math
import struct
from array import array
from collections import Counter
from fractions import Fraction

coverage = Counter()  # branches taken, for the driver's summary

MAX_TRACK_LENGTH = 1024
MAX_SEQUENCES = 65535
SHIFT_BOUND = 1025  # beyond it every track pair lies apart and every score repeats
INF = float("inf")
NAN = float("nan")


_F32 = struct.Struct("<f")


def f32(x, pack=_F32.pack, unpack=_F32.unpack):
    """Rounds a double to the nearest single-precision value (NaN passes, overflow is inf)."""
    try:
        return unpack(pack(x))[0]
    except OverflowError:
        return math.copysign(INF, x)


def f32_list(values):
    """f32() of every value at once. array('f') rounds with the same conversion that
    struct uses, and gives infinity where struct raises."""
    return array("f", values).tolist()


def f32_sum(values):
    """The single-precision sum from 0 in the given order, rounded at every step."""
    total = 0.0
    for v in values:
        total = f32(total + v)
    return total


SENTINEL = f32(-1e30)
DEVIATION_FLOOR = f32(0.000001)
DEFAULT_CUTS = f32(0.06666)
DEFAULT_MIN_COMMON = f32(0.2)


def fdiv(a, b):
    """IEEE division of doubles (Python raises on a zero divisor)."""
    if b != 0 or math.isnan(b):
        return a / b
    if a == 0 or math.isnan(a):
        return NAN
    return math.copysign(INF, a) * math.copysign(1.0, b)


def add(a, b):
    return f32(a + b)


def sub(a, b):
    return f32(a - b)


def mul(a, b):
    return f32(a * b)


def div(a, b):
    return f32(fdiv(a, b))


def rational_to_f32(value, negative):
    """The single-precision value nearest the exact rational `value` >= 0, ties to even."""
    if value == 0:
        return -0.0 if negative else 0.0
    exponent = value.numerator.bit_length() - value.denominator.bit_length()
    # 2^exponent <= value < 2^(exponent + 1)
    if Fraction(2) ** exponent > value:
        exponent -= 1
    elif Fraction(2) ** (exponent + 1) <= value:
        exponent += 1
    quantum_exp = max(exponent, -126) - 23
    scaled = value / (Fraction(2) ** quantum_exp)
    whole = scaled.numerator // scaled.denominator
    rest = scaled - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    if whole * Fraction(2) ** quantum_exp >= Fraction(2) ** 128:
        result = INF
    else:
        result = math.ldexp(float(whole), quantum_exp)
    return -result if negative else result


def text_to_f32(text):
    """The decimal number a JSON number spells, rounded once to single precision."""
    negative = text.startswith("-")
    body = text[1:] if negative else text
    return rational_to_f32(Fraction(body), negative)


def int_to_f32(value):
    return rational_to_f32(Fraction(abs(value)), value < 0)


def low32(value):
    value &= 0xFFFFFFFF
    return value - (1 << 32) if value >= (1 << 31) else value


def low16(value):
    value &= 0xFFFF
    return value - (1 << 16) if value >= (1 << 15) else value


def low8(value):
    return value & 0xFF


def c_div(a, b):
    """C's integer division, truncating toward zero."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def format_f(value):
    if math.isnan(value) or math.isinf(value):
        return "null"
    return "%f" % value


# ---------------------------------------------------------------------------
# JSON events


class Event:
    __slots__ = ("kind", "value")

    def __init__(self, kind, value=None):
        self.kind = kind
        self.value = value


INT64_MIN = -(1 << 63)
INT64_MAX = (1 << 63) - 1


def json_events(data):
    """The parser's events for one well-formed document (bytes), in document order:
    integers as Python ints, other numbers as their text, strings as decoded bytes."""
    pos = 0
    n = len(data)
    events = []

    def skip_space():
        nonlocal pos
        while pos < n:
            c = data[pos]
            if c in b" \t\r\n":
                pos += 1
            elif data.startswith(b"/*", pos):
                end = data.index(b"*/", pos + 2)
                pos = end + 2
            else:
                break

    def read_string():
        nonlocal pos
        assert data[pos] == 0x22
        pos += 1
        out = bytearray()
        while True:
            c = data[pos]
            if c == 0x22:
                pos += 1
                return bytes(out)
            if c == 0x5C:
                e = chr(data[pos + 1])
                pos += 2
                simple = {'"': b'"', "\\": b"\\", "/": b"/", "b": b"\b", "f": b"\f",
                          "n": b"\n", "r": b"\r", "t": b"\t"}
                if e in simple:
                    out += simple[e]
                    continue
                assert e == "u"
                code = int(data[pos:pos + 4], 16)
                pos += 4
                if 0xD800 <= code < 0xDC00 and data.startswith(b"\\u", pos):
                    low = int(data[pos + 2:pos + 6], 16)
                    if 0xDC00 <= low < 0xE000:
                        pos += 6
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00)
                out += chr(code).encode("utf-8", "surrogatepass")
                continue
            out.append(c)
            pos += 1

    def read_member():
        nonlocal pos
        skip_space()
        events.append(Event("key", read_string()))
        skip_space()
        assert data[pos] == ord(":")
        pos += 1
        read_value()

    def read_container(name, close, read_element):
        """An object or an array, its opening byte already taken."""
        nonlocal pos
        events.append(Event(name + "_begin"))
        skip_space()
        if data[pos] != close:
            while True:
                read_element()
                skip_space()
                if data[pos] != ord(","):
                    break
                pos += 1
        assert data[pos] == close
        pos += 1
        events.append(Event(name + "_end"))

    def read_value():
        nonlocal pos
        skip_space()
        c = data[pos]
        if c == ord("{"):
            pos += 1
            read_container("object", ord("}"), read_member)
            return
        if c == ord("["):
            pos += 1
            read_container("array", ord("]"), read_value)
            return
        if c == 0x22:
            events.append(Event("string", read_string()))
            return
        for word, kind in ((b"null", "null"), (b"true", "true"), (b"false", "false")):
            if data.startswith(word, pos):
                pos += len(word)
                events.append(Event(kind))
                return
        start = pos
        while pos < n and data[pos] in b"+-0123456789.eE":
            pos += 1
        text = data[start:pos].decode("ascii")
        if not any(ch in text for ch in ".eE") and INT64_MIN <= int(text) <= INT64_MAX:
            events.append(Event("integer", int(text)))
        else:
            events.append(Event("float", text))

    read_value()
    skip_space()
    assert pos == n or data[pos] == 0, "trailing bytes in the document"
    return events


# ---------------------------------------------------------------------------
# Records


class Track:
    __slots__ = ("active", "avg", "sum", "min", "max", "deviation", "name",
                 "trk", "trk_len", "weight", "weight_len")

    def __init__(self):
        self.active = 1
        self.avg = self.sum = self.min = self.max = self.deviation = 0.0
        self.name = b""
        self.trk = [0.0] * MAX_TRACK_LENGTH
        self.trk_len = 0
        self.weight = [0.0] * MAX_TRACK_LENGTH
        self.weight_len = 0


class Sequence:
    __slots__ = ("alignmentshift", "mirrored", "identifier", "index", "ntracks", "distance",
                 "shift", "cutstart", "cutend", "ss1", "ss2", "order", "treesize")

    def __init__(self, index):
        self.alignmentshift = 0
        self.mirrored = 0
        self.identifier = b""
        self.index = index
        self.ntracks = 0
        self.distance = 0.0
        self.shift = 0
        self.cutstart = 0
        self.cutend = 0
        self.ss1 = -1
        self.ss2 = -1
        self.order = -1
        self.treesize = 1


class Fatal(Exception):
    pass


def utf8_lead_length(byte):
    """Bytes of the character this byte opens, as the cut counts them (1: opens none)."""
    if 0xF0 <= byte <= 0xF7:
        return 4
    if byte >= 0xE0:
        return 3 if byte <= 0xEF else 1
    return 2 if byte >= 0xC0 else 1


def cut_text(text, capacity):
    """Text up to its first zero byte, cut to `capacity` bytes before a character whose
    lead byte (found within the last four bytes) opens more bytes than fit."""
    zero = text.find(b"\0")
    if zero >= 0:
        text = text[:zero]
    if len(text) <= capacity:
        return text
    start = capacity
    for steps in range(1, 5):
        if start == 0:
            break
        start -= 1
        if (text[start] & 0xC0) != 0x80:
            needed = utf8_lead_length(text[start])
            if needed > 1 and start + needed > capacity and needed >= steps:
                return text[:start]
            break
    return text[:capacity]


class Model:
    def __init__(self, args=(), plain=False):
        self.plain = plain
        self.out = []
        self.err = []
        self.minCommon = DEFAULT_MIN_COMMON
        self.cuts = DEFAULT_CUTS
        self.usemirroring = 0
        self.normType = 3
        self.scoreType = 1
        self.mergeStyle = 1
        self.weighting = 1
        self.sequencecount = -1
        self.trackcount = -1
        counts = [count_argument(a) for a in args]
        if len(counts) >= 1:
            self.sequencecount = low32(counts[0])
        if len(counts) == 2:
            self.trackcount = low32(counts[1])
        self.sequences = []
        self.tracks = []
        self.mirror = {}
        self.slt = []
        self.longest_track_len = 0

    def report(self, text):
        self.err.append(text)

    # --- reading -----------------------------------------------------------

    def read(self, data):
        data = data.split(b"\0")[0]  # a zero byte ends the input
        level = 0
        key = b""
        seq = None
        track = None
        for ev in json_events(data):
            kind = ev.kind
            if kind == "array_begin":
                level += 1
            elif kind == "object_begin":
                if level == 2:
                    seq = Sequence(len(self.sequences))
                    self.sequences.append(seq)
                    self.slt.append(seq.index)
                elif level == 4:
                    track = Track()
                    self.tracks.append(track)
                    seq.ntracks += 1
                level += 1
            elif kind in ("array_end", "object_end"):
                if level > 0:
                    level -= 1
            elif kind == "key":
                key = cut_key(ev.value)
            elif kind == "null":
                self.out.append(b"null\n")
            elif kind == "string":
                if level == 3 and key.startswith(b"identifier"):
                    seq.identifier = cut_text(ev.value, 128)
                elif level == 5 and key.startswith(b"name"):
                    track.name = cut_text(ev.value, 64)
            elif kind in ("integer", "float"):
                self.number(level, key, ev, seq, track)

    def number(self, level, key, ev, seq, track):
        is_int = ev.kind == "integer"
        as_float = int_to_f32(ev.value) if is_int else text_to_f32(ev.value)
        if level == 1:
            if key.startswith(b"sequenceco") and is_int:
                self.sequencecount = low32(ev.value)
                if self.sequencecount > MAX_SEQUENCES:
                    raise Fatal("sequencecount")
            if key.startswith(b"trackcount") and is_int:
                self.trackcount = low32(ev.value)
                if self.sequencecount == -1:
                    raise Fatal("trackcount")
            if key.startswith(b"cuts"):
                self.cuts = as_float
            if key.startswith(b"minCommon"):
                self.minCommon = as_float
            if is_int:
                if key.startswith(b"mergeStyle"):
                    self.mergeStyle = low32(ev.value)
                if key.startswith(b"scoreStyle"):
                    self.scoreType = low32(ev.value)
                if key.startswith(b"normalizat"):
                    self.normType = low32(ev.value)
                if key.startswith(b"weighting"):
                    self.weighting = low32(ev.value)
                if key.startswith(b"usemirrori"):
                    self.usemirroring = low32(ev.value)
        elif level == 3:
            if is_int and key.startswith(b"alignments"):
                seq.alignmentshift = low32(ev.value)
            if is_int and key.startswith(b"mirror"):
                seq.mirrored = low8(ev.value)
        elif level == 5:
            if is_int and key.startswith(b"activ"):
                track.active = low8(ev.value)
            # "avg", "min", "max", "sum" are replaced by the refresh before any use
        elif level == 6:
            if key.startswith(b"trk"):
                assert track.trk_len < MAX_TRACK_LENGTH
                track.trk[track.trk_len] = as_float
                track.trk_len += 1
            if key.startswith(b"weight"):
                assert track.weight_len < MAX_TRACK_LENGTH
                track.weight[track.weight_len] = as_float
                track.weight_len += 1

    # --- track statistics --------------------------------------------------

    @staticmethod
    def refresh(t):
        n = t.trk_len
        v = t.trk
        m = 0.0
        for k in range(n):
            if abs(v[k]) > m:
                m = abs(v[k])
        t.max = m
        lo = v[0]
        for k in range(1, n):
            if v[k] < lo:
                lo = v[k]
        t.min = lo
        total = 0.0
        for k in range(n):
            total = add(total, v[k])
        t.sum = total
        t.avg = 0.0 if n == 0 else div(total, float(n))
        if n <= 1:
            t.deviation = 0.0
        else:
            mean = div(total, float(n))
            q = 0.0
            for k in range(n):
                d = sub(v[k], mean)
                q = add(q, mul(d, d))
            r = div(q, float(n - 1))
            t.deviation = f32(math.sqrt(r)) if not r < 0 else NAN

    # --- similarity --------------------------------------------------------

    def divisor(self, A, B):
        nt = self.normType
        if nt == 0:
            return 1.0
        if nt == 1:
            b = A.avg if A.avg > B.avg else B.avg
        elif nt == 2:
            b = add(A.sum, B.sum)
        else:
            b = A.max if A.max > B.max else B.max
        # max(1, |b|): a statistic that is not a number leaves the values unscaled
        return abs(b) if abs(b) > 1.0 else 1.0

    def calcTrkScore(self, A, B, s):
        D = self.divisor(A, B)
        la, lb = A.trk_len, B.trk_len
        lo = max(0, -s)
        hi = min(la, lb - s)
        st = self.scoreType
        a, b = A.trk, B.trk
        if st == 0:
            total = 0.0
            for i in range(lo, hi):
                total = add(total, mul(a[i], b[i + s]))
            return div(total, D)
        if st == 1:
            total = 0.0
            for p in range(min(0, -s), max(la, lb - s)):
                x = a[p] if 0 <= p < la else 0.0
                y = b[p + s] if 0 <= p + s < lb else 0.0
                if not (0 <= p < la) and not (0 <= p + s < lb):
                    continue
                d = sub(div(x, D), div(y, D))
                total = add(total, mul(d, d))
            return -total
        if st == 2:
            overlap = hi - lo
            if overlap < 0:
                return 0.0
            if overlap == 0:
                coverage["style 2 touching"] += 1
                return SENTINEL
            total = 0.0
            for i in range(lo, hi):
                d = sub(div(a[i], D), div(b[i + s], D))
                total = f32(total + d * d)
            union = max(la, lb - s) - min(0, -s)
            k = union // overlap
            return -mul(float(k), total)
        if st == 3:
            overlap = hi - lo
            if overlap < 2:
                return SENTINEL
            dA = A.deviation if A.deviation > DEVIATION_FLOOR else DEVIATION_FLOOR
            dB = B.deviation if B.deviation > DEVIATION_FLOOR else DEVIATION_FLOOR
            total = 0.0
            for i in range(lo, hi):
                za = div(sub(a[i], A.avg), dA)
                zb = div(sub(b[i + s], B.avg), dB)
                total = add(total, mul(za, zb))
            return div(total, float(overlap - 1))
        return SENTINEL

    # The same scores as calcTrkScore, faster: what does not depend on the shift (the
    # divisor, the scaled or standardised values) is formed once per track pair, and the
    # elementwise steps are rounded a whole list at a time. calcTrkScore stays the
    # definition; run(..., plain=True) uses it everywhere.
    def track_scorer(self, A, B):
        D = self.divisor(A, B)
        la, lb = A.trk_len, B.trk_len
        a, b = A.trk[:la], B.trk[:lb]
        st = self.scoreType
        if st == 1 or st == 2:
            a = f32_list(fdiv(x, D) for x in a)
            b = f32_list(fdiv(y, D) for y in b)
        elif st == 3:
            dA = A.deviation if A.deviation > DEVIATION_FLOOR else DEVIATION_FLOOR
            dB = B.deviation if B.deviation > DEVIATION_FLOOR else DEVIATION_FLOOR
            a = f32_list(fdiv(x, dA) for x in f32_list(x - A.avg for x in a))
            b = f32_list(fdiv(y, dB) for y in f32_list(y - B.avg for y in b))
        elif st != 0:
            return lambda s: SENTINEL

        def score(s):
            lo, hi = max(0, -s), min(la, lb - s)
            overlap = hi - lo
            if st == 0:
                return div(f32_sum(f32_list(x * y for x, y in zip(a[lo:hi], b[lo + s:hi + s]))), D)
            if st == 1:
                # union = the lone stretch that starts first, the overlap, the lone stretch
                # that ends last; in increasing position order
                if overlap > 0:
                    first = a[:lo] if lo > 0 else b[:s]  # one of the two is empty
                    diffs = f32_list(x - y for x, y in zip(a[lo:hi], b[lo + s:hi + s]))
                    last = a[hi:] if la > hi else b[hi + s:]
                    parts = first + diffs + last
                else:
                    parts = (b[:] + a[:]) if s > 0 else (a[:] + b[:])
                return -f32_sum(f32_list(x * x for x in parts))
            if st == 2:
                if overlap < 0:
                    return 0.0
                if overlap == 0:
                    coverage["style 2 touching"] += 1
                    return SENTINEL
                total = 0.0
                for d in f32_list(x - y for x, y in zip(a[lo:hi], b[lo + s:hi + s])):
                    total = f32(total + d * d)
                union = max(la, lb - s) - min(0, -s)
                return -mul(float(union // overlap), total)
            if overlap < 2:
                return SENTINEL
            products = f32_list(x * y for x, y in zip(a[lo:hi], b[lo + s:hi + s]))
            return div(f32_sum(products), float(overlap - 1))

        return score

    def sequence_scorer(self, a, b, mirrored):
        N = self.sequences[a].ntracks
        scorers = []
        for t in range(N):
            A = self.tracks[a * N + t]
            B = self.mirror[b * N + t] if mirrored else self.tracks[b * N + t]
            if A.active and B.active:
                scorers.append(self.track_scorer(A, B))

        def score(s):
            total = 0.0
            for scorer in scorers:
                total = f32(total + scorer(s))
            return total

        return score

    # --- best shift search -------------------------------------------------

    def track_of(self, seq_pos, t):
        return self.tracks[seq_pos * self.trackcount + t]

    def calcSeqScore_plain(self, a, b, s, mirrored):
        N = self.sequences[a].ntracks
        total = 0.0
        for t in range(N):
            A = self.tracks[a * N + t]
            B = self.mirror[b * N + t] if mirrored else self.tracks[b * N + t]
            if A.active and B.active:
                total = add(total, self.calcTrkScore(A, B, s))
        return total

    def shift_range(self, lenA, lenB):
        least = mul(self.minCommon, float(min(lenA, lenB)))
        if math.isnan(least):
            return 1, 0
        if math.isinf(least):
            L = int(math.copysign(1 << 20, least))
        else:
            L = math.ceil(least)
        s0 = L - lenA
        s1 = lenB - L
        if s0 > s1:
            return 1, 0
        return max(s0, -SHIFT_BOUND), min(s1, SHIFT_BOUND)

    def bestScore(self, a, b):
        N = self.sequences[a].ntracks
        lenA = self.tracks[a * N].trk_len
        lenB = self.tracks[b * N].trk_len
        s0, s1 = self.shift_range(lenA, lenB)
        if s0 > s1:
            return [SENTINEL, 0, 0]
        if self.plain:
            direct_score = lambda s: self.calcSeqScore_plain(a, b, s, False)  # noqa: E731
            mirrored_score = lambda s: self.calcSeqScore_plain(a, b, s, True)  # noqa: E731
        else:
            direct_score = self.sequence_scorer(a, b, False)
            mirrored_score = self.sequence_scorer(a, b, True) if self.usemirroring else None
        best, best_shift, best_m = SENTINEL, 0, 0
        for s in range(s0, s1 + 1):
            direct = direct_score(s)
            if direct > best or (direct == best and abs(s) < abs(best_shift)):
                best, best_shift, best_m = direct, s, 0
            if self.usemirroring != 0:
                mirrored = mirrored_score(s)
                if mirrored > best or (mirrored == best and abs(s) < abs(best_shift)):
                    best, best_shift, best_m = mirrored, s, 1
        return [best, best_shift, best_m]

    def weightless_track_hint(self, n):
        """The line after "No more scores!" naming the first input track with values
        whose weights all count as 0 in the merge, or nothing."""
        for s in range(n):
            for t in range(self.trackcount):
                track = self.tracks[s * self.trackcount + t]
                if track.trk_len > 0 and all(self.track_weight(track, i, 0) == 0 for i in range(track.trk_len)):
                    return ("Hint: every weight of sequence %d, track %d is 0 (a missing weight is 0, and a "
                            "weight counts as a whole number); give each value a weight (1 is usual)\n" % (s, t))
        return ""

    # --- track merge -------------------------------------------------------

    @staticmethod
    def track_weight(t, position, default):
        if position < 0 or position >= t.trk_len:
            return default
        w = t.weight[position]
        if math.isnan(w):
            return 0
        if w >= 32767.0:
            coverage["weight saturation"] += 1
            return 32767
        if w <= -32768.0:
            return -32768
        return int(w)

    def merge_value(self, has_a, has_b, x, y, wA, wB):
        weighted = self.weighting == 1
        if has_a and has_b:
            if not weighted:
                return mul(add(x, y), 0.5)
            return div(add(mul(x, float(wA)), mul(y, float(wB))), float(wA + wB))
        value, w = (x, wA) if has_a else (y, wB)
        if self.mergeStyle == 1:
            return value
        if not weighted:
            return mul(value, 0.5)
        return f32(fdiv(mul(value, float(w)), float(w + 1)))

    def mergeTrack(self, dst, A, B, s):
        if self.mergeStyle not in (0, 1):
            self.report("Invalid mergeStyle passed to merge(...) function\n")
            raise Fatal("mergeStyle")
        average = self.mergeStyle == 0
        la, lb = A.trk_len, B.trk_len
        start = min(0, -s)
        end = max(la, lb - s)
        if end - start > MAX_TRACK_LENGTH:
            self.report("Warning: merged track length (%d), exceeds MAX_TRACK_LENGTH (%d)\n"
                        % (end - start, MAX_TRACK_LENGTH))
            self.report("Warning: track has been truncated to MAX_TRACK_LENGTH (%d)\n"
                        % MAX_TRACK_LENGTH)
            end = start + MAX_TRACK_LENGTH
            coverage["truncation"] += 1
        outside = 1 if average else 0
        present = []
        for k in range(end - start):
            i = start + k
            j = i + s
            has_a = 0 <= i < la
            has_b = 0 <= j < lb
            present.append(has_a or has_b)
            wA = self.track_weight(A, i, outside)
            wB = self.track_weight(B, j, outside)
            if not (has_a or has_b):
                dst.weight[k] = -100.0 if average else float(wA + wB)
                continue
            dst.trk[k] = self.merge_value(has_a, has_b, A.trk[i] if has_a else 0.0,
                                          B.trk[j] if has_b else 0.0, wA, wB)
            # Stored whole; only reading a weight back as 16 bits saturates.
            if not -32768 <= wA + wB <= 32767:
                coverage["weight sum beyond 16 bits"] += 1
            dst.weight[k] = float(wA + wB)
        count = sum(present)
        if count:
            first = present.index(True)
            dst.trk[0:count] = dst.trk[first:first + count]
            dst.weight[0:count] = dst.weight[first:first + count]
        dst.trk_len = count

        # trimming
        cutstart = cutend = 0
        n = dst.trk_len
        largest = 1.0
        if n:
            largest = dst.weight[0]
            for p in range(1, n):
                if dst.weight[p] > largest:
                    largest = dst.weight[p]
        # floor(1 / cuts) in double, then single precision; cuts 0 gives infinity
        quotient = fdiv(1.0, self.cuts)
        limit = quotient if math.isinf(quotient) else f32(float(math.floor(quotient)))
        if largest > limit:
            coverage["trimming"] += 1
            threshold = mul(largest, self.cuts)
            while cutstart < n and float(self.track_weight(dst, cutstart, 1)) <= threshold:
                cutstart += 1
            while cutend < n and float(self.track_weight(dst, n - 1 - cutend, 1)) <= threshold:
                cutend += 1
            kept = n - cutstart - cutend
            if kept <= 0:
                dst.trk_len = 0
            else:
                dst.trk[0:kept] = dst.trk[cutstart:cutstart + kept]
                dst.weight[0:kept] = dst.weight[cutstart:cutstart + kept]
                dst.trk_len = kept
        dst.name = A.name
        self.refresh(dst)
        return cutstart, cutend

    # --- mirroring and alignment ---------------------------------------------

    @staticmethod
    def mirror_track(src):
        dst = Track()
        dst.active = src.active
        dst.avg, dst.sum, dst.min, dst.max = src.avg, src.sum, src.min, src.max
        dst.deviation = src.deviation
        dst.trk_len, dst.weight_len = src.trk_len, src.weight_len
        n = src.trk_len
        for k in range(n):
            dst.trk[k] = src.trk[n - 1 - k]
            dst.weight[k] = src.weight[n - 1 - k]
        return dst

    def move_subtree(self, s, delta):
        s.alignmentshift = low32(s.alignmentshift + delta)
        assert s.ss1 != -1 and s.ss2 != -1
        for child in (s.ss1, s.ss2):
            c = self.sequences[child]
            if c.ss1 == -1:
                c.alignmentshift = low32(c.alignmentshift + delta)
            else:
                self.move_subtree(c, delta)

    def move(self, s, delta):
        if s.ss1 == -1:
            s.alignmentshift = low32(s.alignmentshift + delta)
        else:
            self.move_subtree(s, delta)

    def toggle_all(self, s):
        s.mirrored = 0 if s.mirrored else 1
        if s.ss1 != -1:
            self.toggle_all(self.sequences[s.ss1])
        if s.ss2 != -1:
            self.toggle_all(self.sequences[s.ss2])

    def first_len(self, s):
        return self.track_of(s.index, 0).trk_len

    def mirror_realign(self, X):
        X.mirrored = 0 if X.mirrored else 1
        if X.ss1 == -1 or X.ss2 == -1:
            return
        a, c = X.shift, X.cutstart
        C1, C2 = self.sequences[X.ss1], self.sequences[X.ss2]
        L, L1, L2 = self.first_len(X), self.first_len(C1), self.first_len(C2)
        if X.mirrored:
            if a > 0:
                d1, d2 = L - L1 + 2 * c - 2 * a + 1, L - L2 + 2 * c
            else:
                d1, d2 = L - L1 + 2 * c, L - L2 + 2 * c + 2 * a
        else:
            if a > 0:
                d1, d2 = -(L - L1 + 2 * c) + 2 * a, -(L - L2 + 2 * c)
            else:
                d1, d2 = -(L - L1 + 2 * c), -(L - L2 + 2 * c) - 2 * a
        for child, d in ((C1, d1), (C2, d2)):
            if child.ss1 == -1:
                child.alignmentshift = low32(child.alignmentshift + d)
                self.toggle_all(child)
            else:
                self.move_subtree(child, d)
                self.mirror_realign(child)

    def merge(self, K, S1, S2, s, m):
        T = self.trackcount
        cutstart = cutend = 0
        for t in range(T):
            dst = Track()
            self.tracks.append(dst)
            B = self.mirror[S2.index * T + t] if m else self.track_of(S2.index, t)
            cutstart, cutend = self.mergeTrack(dst, self.track_of(S1.index, t), B, s)
            if self.usemirroring != 0:
                self.mirror[K.index * T + t] = self.mirror_track(dst)
        if m:
            coverage["mirrored merge"] += 1
            coverage["mirrored merge of a cluster"] += S2.ss1 != -1
            self.mirror_realign(S2)
        K.shift = s
        K.cutstart, K.cutend = cutstart, cutend
        c = cutstart
        f1, f2 = (s - c, -c) if s > 0 else (-c, -s - c)
        self.move(S1, f1)
        self.move(S2, f2)

    # --- clustering run ----------------------------------------------------

    def compute(self):
        n = self.sequencecount
        T = self.trackcount
        for t in self.tracks[:max(0, n) * max(0, T)]:
            self.refresh(t)
            self.longest_track_len = max(self.longest_track_len, t.trk_len)
        if self.usemirroring != 0:
            for p in range(max(0, n) * max(0, T)):
                self.mirror[p] = self.mirror_track(self.tracks[p])
        self.report("Sequences: %d\n" % n)
        self.report("Tracks: %d\n" % T)
        self.report("Longest track length in input sequences: %d\n\n" % self.longest_track_len)
        self.report("Calculating %d scores...\n" % (n * c_div(n, 2)))
        step = c_div(n + 100, 50)
        half = c_div(n, 2)
        rows = half + 1 if n > 0 else 0
        cells = [[SENTINEL, 0, 0] for _ in range(max(0, rows * n))]

        def cell_index(x, y):
            i, j = min(x, y), max(x, y)
            if i < half:
                return i * n + j
            return (n - 1 - i) * n + (n - 1 - j)

        for i in range(max(0, n)):
            for j in range(i + 1, n):
                cells[cell_index(i, j)] = self.bestScore(i, j)
            if i % step == 0:
                self.report("Progress: %d%%\n" % c_div(50 * i, n))
        self.report("done\n\n")
        self.report("Merging %d sequences and calculating scores\n" % n)
        if n < 2:
            return
        slt = self.slt
        for k in range(1, n):
            best, chosen = SENTINEL, None
            for r in range(rows):
                row_best, col = SENTINEL, 0
                for c in range(n):
                    if c != r and cells[r * n + c][0] > row_best:
                        row_best, col = cells[r * n + c][0], c
                if cells[r * n + col][0] > best:
                    best, chosen = cells[r * n + col][0], (r, col)
            if chosen is None:
                coverage["no more scores"] += 1
                self.report("Error: No more scores!\n" + self.weightless_track_hint(n))
                raise Fatal("no scores")
            r, c = chosen
            A, B = (r, c) if r <= c else (n - 1 - r, n - 1 - c)
            entry = cells[r * n + c]
            K = Sequence(len(self.sequences))
            self.sequences.append(K)
            K.ntracks = T
            S1, S2 = self.sequences[slt[A]], self.sequences[slt[B]]
            self.merge(K, S1, S2, entry[1], entry[2])
            K.distance = best
            coverage["merges"] += 1
            coverage["merges at a tie"] += sum(
                1 for cell in cells if cell[0] == best) > 1
            K.order = k
            K.treesize = low32(S1.treesize + S2.treesize)
            K.ss1, K.ss2 = slt[A], slt[B]
            K.identifier = b"cluster %d" % k
            slt[A] = K.index
            slt[B] = -1
            if (k + 1) % step == 0:
                self.report("Progress: %d%%\n" % (50 + c_div(50 * (k + 1), n)))
            for a in range(n):
                if a != B:
                    cells[cell_index(a, B)][0] = SENTINEL
                if a != A and a != B and slt[a] != -1:
                    cells[cell_index(a, A)] = self.bestScore(slt[min(a, A)], slt[max(a, A)])
                else:
                    cells[cell_index(a, A)][0] = SENTINEL

    # --- result document ---------------------------------------------------

    def write(self):
        o = []
        o.append(('{"mergeStyle":%d,"scoreStyle":%d,"normalization":%d,"weighting":%d,'
                  '"usemirroring":%d,"cuts":%s,"minCommon":%s,"sequencelist":['
                  % (self.mergeStyle, self.scoreType, self.normType, self.weighting,
                     self.usemirroring, format_f(self.cuts), format_f(self.minCommon))).encode())
        for p, s in enumerate(self.sequences):
            if p:
                o.append(b",")
            o.append(b'{"identifier":"' + escape(s.identifier) + b'","tracks":[')
            for t in range(s.ntracks):
                if t:
                    o.append(b",")
                tr = self.tracks[s.index * self.trackcount + t]
                o.append(b'{"name":"' + escape(tr.name) + b'","trk":[')
                o.append(",".join(format_f(v) for v in tr.trk[:tr.trk_len]).encode())
                o.append(b'],"weight":[')
                o.append(",".join(format_f(v) for v in tr.weight[:tr.trk_len]).encode())
                o.append(b'],"active":%d}' % tr.active)
            o.append((']'
                      ',"order":%d,"ss1":%d,"ss2":%d,"cutstart":%d,"cutend":%d,"treesize":%d'
                      ',"distance":%s,"mirrored":%d,"shift":%d,"alignmentshift":%d}'
                      % (s.order, s.ss1, s.ss2, s.cutstart, s.cutend, s.treesize,
                         format_f(s.distance), s.mirrored, s.shift, s.alignmentshift)).encode())
        o.append(b"]}")
        self.out.append(b"".join(o))


def cut_key(key):
    zero = key.find(b"\0")
    if zero >= 0:
        key = key[:zero]
    return key[:64]


def utf8_unit(text, at):
    """("char" | "surrogate" | "invalid", length) of the bytes at text[at] (>= 0x80)."""
    for length in (2, 3, 4):
        piece = text[at:at + length]
        try:
            piece.decode("utf-8")
            return "char", length
        except UnicodeDecodeError:
            pass
    piece = text[at:at + 3]
    try:
        if 0xD800 <= ord(piece.decode("utf-8", "surrogatepass")) <= 0xDFFF:
            return "surrogate", 3
    except (UnicodeDecodeError, TypeError):
        pass
    return "invalid", 1


def escape(text):
    """The stored bytes as JSON string contents in valid UTF-8: a surrogate's three-byte
    form as its \\u escape, any other byte outside a character as U+FFFD."""
    out = bytearray()
    short = {0x22: b'\\"', 0x5C: b"\\\\", 0x08: b"\\b", 0x0C: b"\\f", 0x0A: b"\\n",
             0x0D: b"\\r", 0x09: b"\\t"}
    at = 0
    while at < len(text):
        byte = text[at]
        if byte >= 0x80:
            kind, length = utf8_unit(text, at)
            if kind == "char":
                out += text[at:at + length]
            elif kind == "surrogate":
                coverage["surrogate escaped"] += 1
                out += b"\\u%04x" % ord(text[at:at + 3].decode("utf-8", "surrogatepass"))
            else:
                coverage["byte replaced"] += 1
                out += "\ufffd".encode("utf-8")
            at += length
            continue
        if byte in short:
            out += short[byte]
        elif byte < 0x20:
            out += b"\\u%04x" % byte
        else:
            out.append(byte)
        at += 1
    return bytes(out)


def count_argument(text):
    """A count on the command line: leading white space, an optional sign and decimal
    digits, nothing after them (the model knows no other arguments)."""
    text = text.lstrip(" \t\n\v\f\r")
    sign = 1
    if text[:1] in ("+", "-"):
        sign = -1 if text[0] == "-" else 1
        text = text[1:]
    if not text or not all("0" <= ch <= "9" for ch in text):
        raise ValueError("not a count: %r" % text)
    return sign * int(text)


def run(data, args=(), plain=False):
    """(stdout bytes, stderr text without the processing time line, exit status)."""
    model = Model(args, plain)
    try:
        model.read(data)
        model.compute()
        model.report("Processing time: <masked> (ms)\n")
        model.write()
        status = 0
    except Fatal:
        status = 1
    coverage["exit status %d" % status] += 1
    return b"".join(model.out), "".join(model.err), status


if __name__ == "__main__":
    import sys
    out, err, status = run(sys.stdin.buffer.read(), sys.argv[1:])
    sys.stdout.buffer.write(out)
    sys.stderr.write(err)
    sys.exit(status)
