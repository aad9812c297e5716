"""AlignCluster: the run and its flat labels in scikit-learn's style, and in
scikit-learn's own pipelines and grid searches where it is installed."""
import numpy as np
import pytest

import aligncluster


def profiles(seed=7, count=18):
    """Three shapes, each shifted, with noise."""
    rng = np.random.default_rng(seed)
    x = np.linspace(0, 1, 80)
    shapes = [np.sin(6 * x), np.exp(-((x - 0.5) / 0.1) ** 2), np.where(x > 0.5, 1.0, -1.0)]
    rows = []
    for i in range(count):
        start = int(rng.integers(0, 20))
        rows.append(shapes[i % 3][start:start + 50] + rng.normal(0, 0.05, 50))
    return np.array(rows)


def test_fit_gives_the_run_and_its_flat_labels():
    values = profiles()
    model = aligncluster.AlignCluster(n_clusters=3, usemirroring=1)
    assert model.fit(values) is model
    result = aligncluster.cluster(values, usemirroring=1)
    assert model.result_.to_json() == result.to_json()
    np.testing.assert_array_equal(model.labels_, result.flat(3))
    np.testing.assert_array_equal(model.linkage_, result.linkage)
    np.testing.assert_array_equal(model.children_, result.children)
    assert model.n_clusters_ == 3


def test_a_score_threshold_and_neither_choice():
    values = profiles()
    result = aligncluster.cluster(values)
    threshold = float(np.sort(result.scores)[-3]) - 1e-3
    model = aligncluster.AlignCluster(score_threshold=threshold)
    np.testing.assert_array_equal(model.fit_predict(values), result.flat(score=threshold))
    assert model.n_clusters_ == len(set(result.flat(score=threshold)))
    assert aligncluster.AlignCluster().fit(values).labels_.tolist() == [0] * len(values)


def test_weights_and_identifiers_reach_the_run():
    values = profiles(count=6)
    weights = np.full(values.shape, 2.0)
    model = aligncluster.AlignCluster(n_clusters=2).fit(values, weights=weights, identifiers=list("abcdef"))
    assert model.result_.identifiers == list("abcdef")
    assert model.result_.profile(0).weights.tolist() == [2.0] * 50


def test_parameters_by_name():
    model = aligncluster.AlignCluster(n_clusters=4, use_mirroring=1)
    params = model.get_params()
    assert params == {"n_clusters": 4, "score_threshold": None, "mergeStyle": None, "scoreStyle": None,
                      "normalization": None, "weighting": None, "usemirroring": 1, "cuts": None,
                      "minCommon": None}
    assert model.set_params(score_style=3, n_clusters=2) is model
    assert (model.scoreStyle, model.n_clusters) == (3, 2)
    assert repr(model) == "AlignCluster(n_clusters=2, scoreStyle=3, usemirroring=1)"
    assert aligncluster.AlignCluster(**params).get_params() == params


@pytest.mark.parametrize("make, call, error, words", [
    (lambda: aligncluster.AlignCluster(mirror=1), None, TypeError, "unknown setting 'mirror'"),
    (lambda: aligncluster.AlignCluster(), lambda m: m.set_params(colour=1), TypeError, "unknown setting 'colour'"),
    (lambda: aligncluster.AlignCluster(n_clusters=2, score_threshold=0.1), lambda m: m.fit(profiles()),
     ValueError, "give n_clusters or score_threshold, not both"),
    (lambda: aligncluster.AlignCluster(n_clusters=40), lambda m: m.fit(profiles()), ValueError,
     "n_clusters: 40 for 18 sequences"),
    (lambda: aligncluster.AlignCluster(scoreStyle=9), lambda m: m.fit(profiles()), ValueError,
     "setting scoreStyle: 9 is outside 0 to 3"),
])
def test_bad_parameters_are_named(make, call, error, words):
    with pytest.raises(error) as raised:
        call(make()) if call else make()
    assert words in str(raised.value)


def scikit_learn():
    return pytest.importorskip("sklearn", reason="scikit-learn is not installed (Debian: python3-sklearn)")


def test_in_a_scikit_learn_pipeline_and_clone():
    scikit_learn()
    from sklearn.base import clone
    from sklearn.pipeline import make_pipeline
    from sklearn.preprocessing import FunctionTransformer

    values = profiles()
    pipeline = make_pipeline(FunctionTransformer(lambda x: 2 * x), aligncluster.AlignCluster(n_clusters=3))
    labels = pipeline.fit_predict(values)
    np.testing.assert_array_equal(labels, aligncluster.cluster(2 * values).flat(3))
    copy = clone(aligncluster.AlignCluster(n_clusters=3, cuts=0.2))
    assert copy.get_params()["cuts"] == 0.2 and not hasattr(copy, "labels_")


def test_in_a_scikit_learn_grid_search_over_a_setting():
    scikit_learn()
    from sklearn.metrics import silhouette_score
    from sklearn.model_selection import GridSearchCV

    values = profiles()
    everything = np.arange(len(values))

    def silhouette(model, x, y=None):
        return silhouette_score(x, model.labels_)

    search = GridSearchCV(aligncluster.AlignCluster(n_clusters=3),
                          {"scoreStyle": [0, 1, 3], "usemirroring": [0, 1]},
                          scoring=silhouette, cv=[(everything, everything)])
    search.fit(values)
    assert len(search.cv_results_["params"]) == 6
    for params, score in zip(search.cv_results_["params"], search.cv_results_["mean_test_score"]):
        model = aligncluster.AlignCluster(n_clusters=3, **params).fit(values)
        assert score == pytest.approx(silhouette_score(values, model.labels_))
    assert search.best_estimator_.labels_.shape == (len(values),)
