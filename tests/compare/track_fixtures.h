// Small builders for tracks and sequence pools in the comparison tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "compare/search_track.h"
#include "compare/track_stats.h"
#include "core/records.h"

inline Track track_of(const std::vector<float>& values) {
    Track t{};
    t.active = 1;
    for (float v : values) t.trk[t.trk_len++] = v;
    refreshTrackStats(t);
    return t;
}

// The mirrored copy as the mirror pool holds it: values reversed, statistics kept.
inline Track mirrored_copy(const Track& source) {
    Track m = source;
    for (int k = 0; k < MAX_TRACK_LENGTH; ++k) m.trk[k] = 0.0f;
    for (int k = 0; k < source.trk_len; ++k) m.trk[k] = source.trk[source.trk_len - 1 - k];
    return m;
}

inline uint32_t bits_of(float x) {
    uint32_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

// Bit equality, every NaN counting as equal to every NaN.
inline bool same_bits(float x, float y) { return (x != x && y != y) || bits_of(x) == bits_of(y); }

// Sequences of `tracks_per_sequence` tracks each, laid out as the pools are: track t of
// sequence x at x * N + t, the mirror pool at the same positions.
struct SequencePools {
    int tracks_per_sequence;
    std::vector<Sequence> sequences;
    std::vector<Track> tracks;
    std::vector<Track> mirror;

    explicit SequencePools(int n) : tracks_per_sequence(n) {}

    int add(const std::vector<Track>& sequence_tracks) {
        Sequence s{};
        s.ntracks = tracks_per_sequence;
        s.index = static_cast<int32_t>(sequences.size());
        s.ss1 = s.ss2 = s.order = -1;
        s.treesize = 1;
        sequences.push_back(s);
        for (const Track& t : sequence_tracks) {
            tracks.push_back(t);
            mirror.push_back(mirrored_copy(t));
        }
        return s.index;
    }
    int add_values(std::initializer_list<std::vector<float>> values) {
        std::vector<Track> ts;
        for (const auto& v : values) ts.push_back(track_of(v));
        return add(ts);
    }
};

// The search data of pools as the run keeps them: every view with its values copied
// away from the records.
struct SearchViews {
    std::vector<int32_t> ntracks;
    std::vector<std::vector<float>> copies;
    std::vector<SearchTrack> direct, mirrored;
    SearchTracks data;

    explicit SearchViews(const SequencePools& p) {
        for (const Sequence& s : p.sequences) ntracks.push_back(s.ntracks);
        for (const std::vector<Track>* pool : {&p.tracks, &p.mirror}) {
            for (const Track& t : *pool) copies.emplace_back(t.trk, t.trk + t.trk_len);
        }
        for (size_t k = 0; k < p.tracks.size(); ++k) {
            direct.push_back(search_track_of(p.tracks[k]));
            direct.back().values = copies[k].data();
            mirrored.push_back(search_track_of(p.mirror[k]));
            mirrored.back().values = copies[p.tracks.size() + k].data();
        }
        data = SearchTracks{p.sequences.data(), p.tracks.data(), p.mirror.data(), ntracks.data(),
                            direct.data(), mirrored.data()};
    }
};
