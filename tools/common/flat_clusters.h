// Flat clusters from the tree by its merge order: the merges of the document are
// undone from the last one back. The scores need not fall along the merge order, so
// the order, not the height, decides what is undone.
#pragma once

#include <cstdint>
#include <vector>

#include "result_model.h"

struct FlatClusters {
    // For every input sequence (in document order) the number of its flat cluster:
    // 1, 2, ... in the order in which the clusters first appear among the inputs.
    std::vector<int64_t> label;
    // The sequence at the top of each flat cluster, by number (index 0 is cluster 1):
    // a cluster, or an input sequence that stays alone.
    std::vector<int64_t> top;
};

// The clusters left after keeping the first `kept_merges` merges in merge order.
FlatClusters flat_clusters(const ResultModel& tree, size_t kept_merges);

// How many merges to keep for K clusters (the last K - 1 merges undone); ends the
// process with a message naming `option` when K is below 1, below the number of trees
// or above the number of input sequences.
size_t merges_kept_for_count(const ResultModel& tree, int64_t k, const char* option);

// How many merges to keep for a score threshold: the first merge in merge order whose
// score is below `score` (or not a number) and every later merge are undone.
size_t merges_kept_for_score(const ResultModel& tree, double score);
