"""The clustering as an estimator in scikit-learn's style, without depending on it."""
from ._document import SETTINGS, SNAKE_CASE


def _setting_name(given):
    name = SNAKE_CASE.get(given, given)
    if name not in SETTINGS:
        raise TypeError("unknown setting %r (settings: %s)" % (given, ", ".join(SETTINGS)))
    return name


class AlignCluster:
    """Hierarchical clustering of profiles while aligning them, with flat labels.

        model = aligncluster.AlignCluster(n_clusters=3, usemirroring=1)
        labels = model.fit_predict(values)
        model.linkage_, model.children_, model.result_.aligned(0)

    n_clusters: the labels of that many clusters, by undoing the last n_clusters - 1
    merges; score_threshold: the merges before the first whose score is below it kept
    (as Result.flat); neither: one cluster of all. settings: the document's settings
    (as cluster() takes them); None leaves the tool's default. Parameters are checked
    when fitting, as scikit-learn does, except unknown names.
    """

    def __init__(self, n_clusters=None, score_threshold=None, **settings):
        self.n_clusters = n_clusters
        self.score_threshold = score_threshold
        for name in SETTINGS:
            setattr(self, name, None)
        for given, value in settings.items():
            setattr(self, _setting_name(given), value)

    def get_params(self, deep=True):
        """The parameters by name: n_clusters, score_threshold and every setting."""
        params = {"n_clusters": self.n_clusters, "score_threshold": self.score_threshold}
        params.update((name, getattr(self, name)) for name in SETTINGS)
        return params

    def set_params(self, **params):
        for given, value in params.items():
            name = given if given in ("n_clusters", "score_threshold") else _setting_name(given)
            setattr(self, name, value)
        return self

    def fit(self, X, weights=None, identifiers=None):
        """Clusters the sequences of X (as cluster() takes them); returns self, with
        result_ (the Result), labels_, n_clusters_, linkage_ and children_."""
        from . import cluster

        if self.n_clusters is not None and self.score_threshold is not None:
            raise ValueError("AlignCluster: give n_clusters or score_threshold, not both")
        settings = {name: getattr(self, name) for name in SETTINGS if getattr(self, name) is not None}
        result = cluster(X, weights=weights, identifiers=identifiers, **settings)
        if self.score_threshold is not None:
            labels = result.flat(score=self.score_threshold)
        else:
            if self.n_clusters is not None and not 1 <= self.n_clusters <= result.n:
                raise ValueError("n_clusters: %r for %d sequences" % (self.n_clusters, result.n))
            labels = result.flat(self.n_clusters if self.n_clusters is not None else 1)
        self.result_ = result
        self.labels_ = labels
        self.n_clusters_ = int(labels.max()) + 1 if len(labels) else 0
        self.linkage_ = result.linkage
        self.children_ = result.children
        return self

    def fit_predict(self, X, weights=None, identifiers=None):
        """fit(), then the labels of the sequences."""
        return self.fit(X, weights=weights, identifiers=identifiers).labels_

    def __repr__(self):
        given = ", ".join("%s=%r" % item for item in self.get_params().items() if item[1] is not None)
        return "AlignCluster(%s)" % given
