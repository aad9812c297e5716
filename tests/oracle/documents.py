"""Random valid input documents for the oracle: every count exact and every track present,
but settings, values, weights, keys and layout drawn widely (ties and exotic numbers
included). One seed gives one document."""

import codecs
import json
import random

INT_KEYS = {
    "mergeStyle": [0, 1] * 8 + [2, 4294967297, -1],
    "scoreStyle": [0, 1, 2, 3] * 6 + [4, -1],
    "normalization": [0, 1, 2, 3, 7, -2],
    "weighting": [0, 1, 1, 2],
    "usemirroring": [0, 1, 1, 5, 4294967296, 18446744073709551617, -9223372036854775808],
}
# Spellings that the reader takes for the same key (prefix matches).
KEY_SPELLINGS = {
    "normalization": ["normalization", "normalizationType"],
    "usemirroring": ["usemirroring", "usemirroringFlag"],
    "minCommon": ["minCommon", "minCommonOverlap"],
    "cuts": ["cuts", "cutsFraction"],
    "identifier": ["identifier", "identifierText"],
    "alignmentshift": ["alignmentshift", "alignmentshifts"],
    "mirrored": ["mirrored", "mirror", "mirroredFlag"],
    "active": ["active", "activity"],
    "name": ["name", "names"],
    "trk": ["trk", "trks"],
    "weight": ["weight", "weights"],
}
CUTS = [None, "0", "0.2", "1.5", "0.5", "0.01", "0.06666", "-0.1", "1", "2", "1e39", "-0.0"]
# -1e39 (every shift up to the bound) is slow in the model: rare.
MIN_COMMON = ([None] * 4 + ["0", "0.5", "1", "-0.5", "0.2", "0.8", "0.25"] * 2 + ["2", "1e39"]) * 3 + [
    "-1e39"]
EXOTIC_VALUES = ["1e39", "-1e39", "3.4028235e38", "-3.4e38", "1e-45", "-1e-46", "-0.0",
                 "0.0078125", "1e30", "99999999999999999999", "-1e-7", "16777217",
                 "0.1", "1.00000006", "2.5e-3", "123456789", "1E1", "25e-1", "-0",
                 "0.0e5", "1.5E+2", "9223372036854775808",
                 # decimal and integer text whose nearest double is a midpoint of floats
                 "1073741888.0000000000001", "1.073741888000000000001e9",
                 "1152921573326323713", "-1152921573326323713"]
NAMES = ["", "signal", "a\"quote", "back\\slash", "tab\tnew\nline", "caf\u00e9",
         "\u65e5\u672c\u8a9e", "emoji \U0001F600", "ctl\u0001\u001f", "zero\u0000after",
         "x" * 70, "\u00e9" * 40, "ab" + "\u20ac" * 30,
         # lone surrogates; U+DC80 ... U+DCFF stand for raw bytes that are not UTF-8
         # (see raw_bytes_or_surrogates) wherever the text is not \u-escaped
         "lone \ud800 high", "\udfff low, then high \ud83d", "raw \udcff\udcc3( \udce2\udc82",
         "n" * 62 + "\ud800", "\udcf0" * 70]


def raw_bytes_or_surrogates(error):
    """Encoding error handler: U+DC80 ... U+DCFF become the bytes 0x80 ... 0xFF, other
    lone surrogates their three-byte form, as the reader stores an unpaired \\u escape."""
    out = bytearray()
    for ch in error.object[error.start:error.end]:
        code = ord(ch)
        out += bytes([code - 0xDC00]) if 0xDC80 <= code <= 0xDCFF else ch.encode("utf-8", "surrogatepass")
    return bytes(out), error.end


codecs.register_error("raw_bytes_or_surrogates", raw_bytes_or_surrogates)


class Writer:
    """Writes JSON text with random spacing and the odd comment."""

    def __init__(self, rng):
        self.rng = rng
        self.parts = []

    def space(self):
        r = self.rng.random()
        if r < 0.7:
            return ""
        if r < 0.95:
            return self.rng.choice([" ", "\n", "\t", "  ", "\r\n"])
        return "/* c */"

    def put(self, text):
        self.parts.append(text)
        self.parts.append(self.space())

    def text(self):
        return "".join(self.parts)


def string_literal(rng, text):
    return json.dumps(text, ensure_ascii=rng.random() < 0.5)


class Generator:
    def __init__(self, seed, kind="mixed"):
        self.rng = random.Random(seed)
        rng = self.rng
        # one of: long tracks (truncation), many short sequences, few patterns (ties)
        r = rng.random()
        self.long = r < 0.03 or kind == "long"
        self.many = 0.03 <= r < 0.06 or kind == "many"
        self.ties = 0.06 <= r < 0.16 or (kind == "many" and r < 0.5)
        self.big = kind == "many"
        self.integers_only = rng.random() < 0.3
        self.round_to = rng.choice([0, 1, 1, 2, 3])
        self.exotic = rng.random() < 0.08
        self.weight_mode = rng.choice(["unit"] * 8 + ["random"] * 3 + [
            "missing", "large", "zero", "negative", "fraction", "extra", "mixed"])

    def number(self, low=-10.0, high=10.0):
        rng = self.rng
        if self.exotic and rng.random() < 0.02:
            return rng.choice(EXOTIC_VALUES)
        if self.ties:
            return str(rng.randint(0, 2))
        if self.integers_only or rng.random() < 0.2:
            return str(rng.randint(int(low), int(high)))
        value = round(rng.uniform(low, high), self.round_to)
        text = repr(value) if rng.random() < 0.8 else "%.*e" % (max(self.round_to, 1), value)
        return text

    def weight(self):
        rng = self.rng
        mode = self.weight_mode
        if mode == "mixed":
            mode = rng.choice(["unit", "random", "large", "zero", "negative", "fraction"])
        if mode in ("unit", "missing", "extra"):
            return "1" if rng.random() < 0.95 else rng.choice(["1.0", "2", "1e0"])
        if mode == "random":
            return str(rng.choice([0, 1, 1, 2, 3, 4, 5]))
        if mode == "large":
            return rng.choice(["20000", "40000", "32767", "32768", "-40000", "1e39", "1e9", "3"])
        if mode == "zero":
            return rng.choice(["0", "0", "1"])
        if mode == "negative":
            return rng.choice(["-1", "-3", "1", "2", "-1.5"])
        return rng.choice(["2.9", "0.5", "1.99", "3.1", "1"])

    def values(self, length):
        return [self.number() for _ in range(length)]

    def weights(self, length):
        mode = self.weight_mode
        rng = self.rng
        count = length
        if mode == "missing":
            count = rng.randint(0, length)
        elif mode == "extra":
            count = length + rng.randint(0, 3)
        return [self.weight() for _ in range(min(count, 1024))]

    def key(self, name):
        if name in KEY_SPELLINGS and self.rng.random() < 0.15:
            name = self.rng.choice(KEY_SPELLINGS[name])
        if self.rng.random() < 0.03:
            return "\\u%04x" % ord(name[0]) + name[1:]  # the reader sees the decoded key
        return name

    def track_length(self):
        rng = self.rng
        if self.long:
            return rng.randint(400, 1024)
        if self.many or self.ties:
            return rng.randint(1, 6)
        if rng.random() < 0.03:
            return 0
        return rng.choice([rng.randint(0, 40), rng.randint(1, 12), rng.randint(2, 6)])

    def document(self):
        rng = self.rng
        if rng.random() < 0.01:
            return self.settings_only()
        if self.long:
            n = rng.randint(2, 3)
        elif self.many:
            n = rng.randint(80, 300) if self.big else rng.choice(
                [rng.randint(13, 40), rng.randint(13, 80)])
        else:
            n = rng.choice([rng.randint(2, 12), rng.randint(2, 6), rng.randint(3, 8),
                            rng.randint(0, 3)])
        T = 1 if self.long or self.many else rng.choice([1, 2, 3] * 6 + [rng.randint(4, 8)])
        settings = self.settings()
        raw = []
        sequences = []
        repeats = 0.5 if self.ties else 0.15
        for _ in range(n):
            if raw and rng.random() < repeats:
                tracks = rng.choice(raw)
                if rng.random() < 0.5:
                    # the reversed copy: mirrored merges become likely
                    tracks = [(list(reversed(v)), list(reversed(w[:len(v)])) + w[len(v):])
                              for v, w in tracks]
            else:
                tracks = [self.track_data() for _ in range(T)]
                raw.append(tracks)
            sequences.append(self.sequence(tracks))

        w = Writer(rng)
        w.put("{")
        members = []
        members.append('"%s":%d' % (self.key("sequencecount"), n))
        members.append('"%s":%d' % (self.key("trackcount"), T))
        self.args = []
        if rng.random() < 0.04:
            # command-line counts; with one, "trackcount" may come first
            self.args = rng.choice([[str(n)], [" +%d" % n, str(T)], [str(n), "-7", "9"],
                                    ["0%d" % n, str(T)]])
            if rng.random() < 0.5:
                members.reverse()
        before = [m for m in settings if rng.random() < 0.6]
        after = [m for m in settings if m not in before]
        members.extend(before)
        if rng.random() < 0.1:
            members.append('"note":null')
        split = rng.randint(0, n) if rng.random() < 0.15 else n
        list_key = rng.choice(["sequencelist", "sequencelist", "profiles", "list"])
        members.append('"%s":%s' % (list_key, self.holder(sequences[:split])))
        if split < n:
            members.append('"more":[%s]' % ",".join(sequences[split:]))
        members.extend(after)
        if rng.random() < 0.1:
            members.append('"extra":{"a":1,"b":[1,2,null]}')
        for k, m in enumerate(members):
            if k:
                w.put(",")
            w.put(m)
        w.put("}")
        data = w.text().encode("utf-8", "raw_bytes_or_surrogates")
        if rng.random() < 0.02:
            data += b"\0 anything after a zero byte is never read {"
        return data

    def settings_only(self):
        self.args = []
        members = self.settings()
        return ("{" + ",".join(members) + "}").encode()

    def settings(self):
        rng = self.rng
        members = []
        for key, choices in INT_KEYS.items():
            if rng.random() < 0.6:
                value = rng.choice(choices)
                if rng.random() < 0.05:
                    members.append('"%s":%s.0' % (self.key(key), value))  # ignored: not an integer
                else:
                    members.append('"%s":%d' % (self.key(key), value))
        for key, choices in (("cuts", CUTS), ("minCommon", MIN_COMMON)):
            value = rng.choice(choices)
            if value is not None:
                members.append('"%s":%s' % (self.key(key), value))
        if self.long:
            members.append('"minCommon":%s' % rng.choice(["0.5", "0.8", "1"]))
            members.append('"scoreStyle":%d' % rng.choice([0, 1, 2, 3]))
        rng.shuffle(members)
        return members

    def sequence(self, tracks):
        rng = self.rng
        members = []
        if rng.random() < 0.8:
            members.append('"%s":%s' % (self.key("identifier"),
                                        string_literal(rng, self.text(128))))
        if rng.random() < 0.2:
            members.append('"%s":%d' % (self.key("alignmentshift"),
                                        rng.choice([3, -7, 0, 2147483647, -2147483648,
                                                    4294967301])))
        if rng.random() < 0.15:
            members.append('"%s":%d' % (self.key("mirrored"), rng.choice([1, 7, 256, 257, 0])))
        if rng.random() < 0.1:
            members.append('"minY":%s,"maxY":%s' % (self.number(), self.number()))
        if rng.random() < 0.05:
            members.append('"nothing":null')
        tracks = [self.track(values, weights) for values, weights in tracks]
        members.insert(rng.randint(0, len(members)), '"tracks":%s' % self.holder(tracks))
        return "{" + ",".join(members) + "}"

    def text(self, capacity):
        rng = self.rng
        r = rng.random()
        if r < 0.5:
            return "s%d" % rng.randint(0, 99)
        if r < 0.6:
            return "y" * rng.choice([capacity - 1, capacity, capacity + 1, 200])
        if r < 0.7:
            # multi-byte characters around the cut
            return "a" * rng.randint(capacity - 4, capacity) + rng.choice(
                ["\u00e9", "\u20ac", "\U0001F600"]) * 3
        return rng.choice(NAMES)

    def holder(self, objects):
        """A list of objects, or now and then an object whose members are those objects:
        the reader goes by levels alone, so both hold sequences (or tracks) alike."""
        if self.rng.random() < 0.02:
            return "{%s}" % ",".join('"k%d":%s' % (k, o) for k, o in enumerate(objects))
        return "[%s]" % ",".join(objects)

    def sprinkled(self, values):
        """The values with the odd null, true, false or string among them, which add no value
        (each null writes a line "null")."""
        if self.rng.random() > 0.03:
            return values
        values = list(values)
        values.insert(self.rng.randint(0, len(values)),
                      self.rng.choice(["null", "true", "false", '"7"']))
        return values

    def track_data(self):
        length = self.track_length()
        return self.values(length), self.weights(length)

    def track(self, values, weights):
        rng = self.rng
        length = len(values)
        members = []
        if rng.random() < 0.7:
            members.append('"%s":%s' % (self.key("name"), string_literal(rng, self.text(64))))
        if rng.random() < 0.1 and length > 1:
            cut = rng.randint(0, length)
            members.append('"%s":[%s]' % (self.key("trk"), ",".join(values[:cut])))
            members.append('"trk":[%s]' % ",".join(values[cut:]))
        else:
            members.append('"%s":[%s]' % (self.key("trk"), ",".join(self.sprinkled(values))))
        if weights or rng.random() < 0.5:
            members.append('"%s":[%s]' % (self.key("weight"), ",".join(weights)))
        if rng.random() < 0.12:
            members.append('"%s":%d' % (self.key("active"), rng.choice([0, 0, 256, 257, 2, 1])))
        if rng.random() < 0.1:
            members.append('"avg":%s,"minimum":%s,"max":3,"sum":1.5' % (self.number(),
                                                                     self.number()))
        if rng.random() < 0.05:
            members.append('"trk":5,"weight":"x","extra":[1,2]')
        rng.shuffle(members)
        return "{" + ",".join(members) + "}"


def document(seed):
    return Generator(seed).document()


def case(seed, kind="mixed"):
    """(document, command-line arguments) for one seed; kind "long" gives only documents
    of long tracks, "many" only documents of 80 to 300 short sequences."""
    generator = Generator(seed, kind)
    data = generator.document()
    return data, generator.args


if __name__ == "__main__":
    import sys
    data, args = case(int(sys.argv[1]), sys.argv[2] if len(sys.argv) > 2 else "mixed")
    if args:
        sys.stderr.write("arguments: %r\n" % args)
    sys.stdout.buffer.write(data)
