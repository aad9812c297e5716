"""The result of one run: the tree, the profiles, flat clusters, aligned values."""
import collections

import numpy as np

from . import _core

Profile = collections.namedtuple("Profile", "values weights name active")
Aligned = collections.namedtuple("Aligned", "values start")


def _text(raw_bytes):
    return raw_bytes.decode("utf-8", "surrogateescape")


class Result:
    """What one run of the tool produced.

    Nodes are numbered as the result document lists its sequences: the n input
    sequences 0 .. n-1 in input order, then the cluster of merge k at n + k - 1, the
    root last. Per-node arrays have 2n - 1 entries (n when n < 2); per-merge arrays
    have n - 1, row k - 1 for merge k.
    """

    def __init__(self, raw, track_names=None):
        self._raw = raw
        nodes = len(raw["order"])
        self.n = (nodes + 1) // 2
        self.settings = dict(raw["settings"])
        self.track_names = None if track_names is None else list(track_names)
        self.log = _text(raw["messages"])
        self.identifiers = [_text(i) for i in raw["identifier"][:self.n]]
        self.node_identifiers = [_text(i) for i in raw["identifier"]]
        # Per node, as the tool left them.
        self.order = raw["order"]
        self.treesize = raw["treesize"]
        self.alignmentshift = raw["alignmentshift"]
        self.mirrored = raw["mirrored"]
        if any(int(self.order[self.n + k - 1]) != k for k in range(1, self.n)):
            raise RuntimeError("clusters not in merge order")

    @property
    def track_count(self):
        tracks = self._raw["tracks"]
        return len(tracks[0]) if tracks else 0

    # The tree, one row per merge.
    @property
    def children(self):
        """(n-1, 2) node numbers of each merge's first ("ss1") and second ("ss2") child."""
        merged = slice(self.n, None)
        return np.stack([self._raw["ss1"][merged], self._raw["ss2"][merged]], axis=1)

    @property
    def scores(self):
        """The score of each merge (float32; higher is more alike)."""
        return self._raw["distance"][self.n:]

    @property
    def shifts(self):
        """Each merge's shift: position i of the first child faces i + shift of the second."""
        return self._raw["shift"][self.n:]

    @property
    def cuts(self):
        """(n-1, 2): positions trimmed at the start and the end by each merge."""
        merged = slice(self.n, None)
        return np.stack([self._raw["cutstart"][merged], self._raw["cutend"][merged]], axis=1)

    @property
    def merge_mirrored(self):
        """Whether each merge took its second child mirrored. Every mirrored merge toggles
        the flags of its second child's subtree once more than the cluster's own."""
        second = self._raw["ss2"][self.n:]
        return (self.mirrored[second] != 0) != (self.mirrored[self.n:] != 0)

    @property
    def linkage(self):
        """The SciPy linkage matrix (n-1, 4): children, height, size. Height is
        top - score with top = max(0, highest finite score), so better merges sit lower
        and none below 0; a score that is not finite gets the greatest finite height."""
        scores = self.scores.astype(np.float64)
        finite = np.isfinite(scores)
        top = max(0.0, float(scores[finite].max())) if finite.any() else 0.0
        heights = top - scores
        fallback = float(heights[finite].max()) if finite.any() else 0.0
        heights[~finite] = fallback
        matrix = np.empty((self.n - 1 if self.n > 0 else 0, 4))
        matrix[:, 0:2] = self.children
        matrix[:, 2] = heights
        matrix[:, 3] = self.treesize[self.n:]
        return matrix

    def _node(self, node):
        nodes = len(self.order)
        if not isinstance(node, (int, np.integer)) or isinstance(node, bool) or not 0 <= node < nodes:
            raise IndexError("node %r: a node number from 0 to %d (inputs 0 to %d, then the clusters)"
                             % (node, nodes - 1, self.n - 1))
        return int(node)

    def _track(self, track):
        count = self.track_count
        if not isinstance(track, (int, np.integer)) or isinstance(track, bool) or not 0 <= track < count:
            raise IndexError("track %r: a track number from 0 to %d" % (track, count - 1))
        return int(track)

    def profile(self, node, track=0):
        """Values and weights (float32) of a node's track: an input's as read, a
        cluster's as merged."""
        name, values, weights, active = self._raw["tracks"][self._node(node)][self._track(track)]
        return Profile(values.copy(), weights.copy(), _text(name), active)

    def flat(self, k=None, score=None):
        """Labels of the n inputs in flat clusters, as `aligncluster-export clusters`
        makes them: k clusters by undoing the last k - 1 merges (merge order decides,
        not heights), or, by score, the merges before the first whose score is below
        `score` (or not finite) kept and the rest undone. Labels 0, 1, ... in order of
        first appearance."""
        if (k is None) == (score is None):
            raise ValueError("flat: give either k or score")
        if k is not None:
            if not isinstance(k, (int, np.integer)) or isinstance(k, bool) or not 1 <= k <= max(self.n, 1):
                raise ValueError("k: a whole number from 1 to %d" % self.n)
            kept = self.n - k if self.n else 0
        else:
            if not isinstance(score, (int, float, np.integer, np.floating)) or isinstance(score, bool):
                raise TypeError("score: a number, not %r" % (score,))
            below = np.flatnonzero(~(self.scores.astype(np.float64) >= float(score)))
            kept = int(below[0]) if len(below) else len(self.scores)
        top = np.arange(2 * self.n - 1 if self.n else 0)
        children = self.children
        # Merges 1 .. kept stay; their clusters take the place of their children.
        for merge in range(kept, 0, -1):
            node = self.n + merge - 1
            for child in children[merge - 1]:
                top[child] = top[node]
        labels = np.empty(self.n, dtype=np.int64)
        numbers = {}
        for leaf in range(self.n):
            labels[leaf] = numbers.setdefault(int(top[leaf]), len(numbers))
        return labels

    def frame(self):
        """(start, end): the positions of the root's frame that any track of any node
        reaches; aligned() of every track uses these columns."""
        reached = [(int(self.alignmentshift[node]), len(values))
                   for node, tracks in enumerate(self._raw["tracks"])
                   for _, values, _, _ in tracks if len(values)]
        if not reached:
            return 0, 0
        return min(s for s, _ in reached), max(s + length for s, length in reached)

    def aligned(self, track=0):
        """The inputs' values of one track placed in the root's frame: reversed where the
        sequence is mirrored, value p at position p + alignmentshift. Returns
        Aligned(values, start): values is (n, width) float32, NaN where a sequence does
        not reach, and column j is position start + j of the frame (see frame())."""
        track = self._track(track)
        start, end = self.frame()
        placed = np.full((self.n, end - start), np.nan, dtype=np.float32)
        for leaf in range(self.n):
            values = self._raw["tracks"][leaf][track][1]
            if self.mirrored[leaf]:
                values = values[::-1]
            first = int(self.alignmentshift[leaf]) - start
            placed[leaf, first:first + len(values)] = values
        return Aligned(placed, start)

    def _document_floats(self):
        """The floating-point numbers of the result document, in the order it lists them."""
        settings = self.settings
        pieces = [np.array([settings["cuts"], settings["minCommon"]], dtype=np.float32)]
        for node, tracks in enumerate(self._raw["tracks"]):
            for _, values, weights, _ in tracks:
                pieces.extend((values, weights))
            pieces.append(self._raw["distance"][node:node + 1])
        return np.concatenate(pieces).astype(np.float32, copy=False)

    def to_json(self, as_bytes=False, exact_numbers=False):
        """The result document, byte for byte as the tool writes it on standard output
        (without the "null" lines that stand before it when the input held nulls).
        exact_numbers: every floating-point number in the shortest form that reads back
        as the same single-precision value, as `aligncluster --exact-numbers` writes it,
        instead of six decimals."""
        document = self._raw["document"]
        while document.startswith(b"null\n"):
            document = document[len(b"null\n"):]
        if exact_numbers:
            document = _core.document_with_floats(document, self._document_floats(), bool(exact_numbers))
        return document if as_bytes else _text(document)
