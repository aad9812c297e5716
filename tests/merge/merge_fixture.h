// Pools, leaves and small trees for the merge tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/state.h"

struct TrackContent {
    std::vector<float> values;
    std::vector<float> weights = {};  // empty: unit weights
};

inline Track make_track(const TrackContent& content) {
    Track t{};
    t.active = 1;
    for (size_t k = 0; k < content.values.size(); ++k) {
        t.trk[k] = content.values[k];
        t.weight[k] = content.weights.empty() ? 1.0f : content.weights[k];
    }
    t.trk_len = static_cast<uint16_t>(content.values.size());
    t.weight_len = t.trk_len;
    return t;
}

// A fresh Track as the pool hands it out: values 0, active, no name.
inline Track fresh_track() {
    Track t{};
    t.active = 1;
    return t;
}

inline std::vector<float> values_of(const Track& t) { return {t.trk, t.trk + t.trk_len}; }
inline std::vector<float> weights_of(const Track& t) { return {t.weight, t.weight + t.trk_len}; }

// The exact text as an anchored POSIX regular expression, for death tests.
inline std::string exactly(const std::string& text) {
    std::string pattern = "^";
    for (char c : text) {
        if (std::string(".[]{}()\\*+?|^$").find(c) != std::string::npos) pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

// Process-wide pools sized for `sequences` Sequences of `tracks` tracks each, released
// with the rest of the state after every test.
class MergePools : public testing::Test {
protected:
    void TearDown() override { reset_state(); }

    void make_pools(int sequences, int tracks, bool mirror = false) {
        reset_state();
        sequencecount = sequences;
        trackcount = tracks;
        sequence_mem = static_cast<Sequence*>(std::calloc(sequences, sizeof(Sequence)));
        const size_t trackRecords = tracks > 0 ? static_cast<size_t>(sequences) * tracks : 1;
        track_mem = static_cast<Track*>(std::calloc(trackRecords, sizeof(Track)));
        if (mirror) {
            usemirroring = 1;
            mirror_track_mem = static_cast<Track*>(std::calloc(trackRecords, sizeof(Track)));
        }
    }

    // An input sequence whose tracks are given; fills their mirrored copies when mirroring.
    int32_t leaf(const std::vector<TrackContent>& tracks);

    // A cluster record linked to two children, as the clustering run leaves it.
    int32_t cluster_of(int32_t first, int32_t second, int shift = 0, int cutstart = 0) {
        const int32_t p = init_sequence();
        Sequence& k = sequence_mem[p];
        k.ss1 = first;
        k.ss2 = second;
        k.shift = shift;
        k.cutstart = cutstart;
        return p;
    }
};

// A chain as deep as the largest input allows: cluster k holds cluster k - 1 and one leaf.
class DeepChain : public MergePools {
protected:
    static constexpr int CLUSTERS = MAX_SEQUENCES - 1;
    int32_t root = -1;
    std::vector<int32_t> clusters;  // from the bottom up
    std::vector<int32_t> leaves;    // leaves[k + 1] is the second child of clusters[k]

    void SetUp() override {
        make_pools(2 * MAX_SEQUENCES + 2, 0);  // room for one more leaf and cluster
        for (int k = 0; k <= CLUSTERS; ++k) leaves.push_back(leaf({}));
        int32_t below = leaves[0];
        for (int k = 0; k < CLUSTERS; ++k) {
            below = cluster_of(below, leaves[k + 1], 1, 0);
            clusters.push_back(below);
        }
        root = below;
    }
};
