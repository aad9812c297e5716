// A track as the fast best shift search reads it: its values and the fields the
// measures use, in 32 bytes. A search that reads these touches a few cache lines, where
// the two 8288-byte records it stands for lie pages apart; the run keeps them densely
// (cluster/search_track_store.h), beside the records, which stay as they are.
#pragma once

#include <cstdint>

#include "core/records.h"

struct KeptSpectra;

struct SearchTrack {
    const float* values;  // length values: the record's own or a copy of them
    float avg;
    float sum;
    float max;
    float deviation;
    uint16_t length;  // trk_len
    uint8_t active;
};
static_assert(sizeof(SearchTrack) == 32, "a search track is half a cache line");

// The view of a record: its own values and fields.
SearchTrack search_track_of(const Track& track);

// normalisationDivisor of the tracks the views stand for.
float divisor_of_views(const SearchTrack& A, const SearchTrack& B, int normType);

// The search data of the pools: per Track position the view of the track and of its
// mirrored copy, per Sequence position its ntracks, with the records they stand for (the
// plain search reads those). Track t of the sequence at position x is at x * N + t, N
// being the ntracks of the first sequence, as in the pools.
struct SearchTracks {
    const Sequence* sequences = nullptr;
    const Track* tracks = nullptr;
    const Track* mirrorTracks = nullptr;
    const int32_t* ntracks = nullptr;         // none: search the records
    const SearchTrack* direct = nullptr;
    const SearchTrack* mirrored = nullptr;    // with mirroring
    const KeptSpectra* spectra = nullptr;     // none: every search transforms its tracks

    // The records alone, searched as they are; mirrorTracks may be absent without mirroring.
    static SearchTracks of_records(const Sequence* sequences, const Track* tracks, const Track* mirrorTracks) {
        return SearchTracks{sequences, tracks, mirrorTracks};
    }
};
