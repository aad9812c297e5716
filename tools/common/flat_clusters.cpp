/*
 * Cuts a merge tree into flat clusters. One of the merges_kept functions turns a cluster count or
 * a score into a number of leading merges, and flat_clusters then labels the leaves under those
 * merges.
 */
#include "flat_clusters.h"

#include "core/fatal.h"

FlatClusters flat_clusters(const ResultModel& tree, size_t kept_merges) {
    const size_t count = tree.sequences.size();
    std::vector<bool> kept(count, false);
    for (size_t i = 0; i < kept_merges && i < tree.clusters.size(); ++i) kept[tree.clusters[i]] = true;
    // A parent stands after its children: going backwards, each sequence's top is known
    // once its parent's is.
    std::vector<int64_t> top(count);
    for (size_t q = count; q-- > 0;) {
        const int64_t up = tree.parent[q];
        // A sequence whose parent is missing or not kept is its own top.
        top[q] = up != -1 && kept[up] ? top[up] : static_cast<int64_t>(q);
    }
    FlatClusters flat;
    std::vector<int64_t> number(count, 0);
    for (const int64_t leaf : tree.leaves) {
        int64_t& n = number[top[leaf]];
        // Zero means not numbered yet, as labels start at 1.
        if (n == 0) {
            flat.top.push_back(top[leaf]);
            n = static_cast<int64_t>(flat.top.size());
        }
        flat.label.push_back(n);
    }
    return flat;
}

size_t merges_kept_for_count(const ResultModel& tree, int64_t k, const char* option) {
    const int64_t merges = static_cast<int64_t>(tree.clusters.size());
    const int64_t most = static_cast<int64_t>(tree.leaves.size());
    const int64_t least = tree.leaves.empty() ? 0 : most - merges;
    if (k < 1 || k > most || k < least) {
        fatal("Error: %s %lld: the result allows %lld to %lld clusters\n", option, static_cast<long long>(k),
              static_cast<long long>(least < 1 ? 1 : least), static_cast<long long>(most));
    }
    // Each kept merge joins two clusters: with 5 leaves and 4 merges least is 1, so k = 3 keeps 4
    // - 2 = 2 merges.
    return static_cast<size_t>(merges - (k - least));
}

size_t merges_kept_for_score(const ResultModel& tree, double score) {
    // Scores 0.9, 0.4, 0.6 with threshold 0.5 keep one merge.
    size_t kept = 0;
    while (kept < tree.clusters.size() && tree.sequences[tree.clusters[kept]].distance >= score) ++kept;
    return kept;
}
