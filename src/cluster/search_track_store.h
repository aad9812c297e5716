// The run's dense search data: for every Track position the view of the track and of
// its mirrored copy, with the values copied into large blocks, and every Sequence's
// ntracks. Written once for each input sequence and once for each cluster, right after
// its tracks are complete; the searches read nothing else. The records stay as they
// are. Memory beyond the pools that is not granted costs speed only: a view whose
// values could not be copied points at the record's, and without the views at all the
// searches read the records.
#pragma once

#include <cstdint>
#include <vector>

#include "compare/search_track.h"

class SearchTrackStore {
public:
    SearchTrackStore() = default;
    SearchTrackStore(const SearchTrackStore&) = delete;
    SearchTrackStore& operator=(const SearchTrackStore&) = delete;
    ~SearchTrackStore() { release(); }

    // Room for the views of `sequences` Sequence positions of `tracks` tracks each, with
    // mirrored views when `mirrors`; false (and no views) when it is not granted.
    bool reserve(int64_t sequences, int64_t tracks, bool mirrors);
    // The views of the Sequence at `position` of the pools and of its tracks and mirrored
    // copies, which must be complete.
    void record_sequence(int32_t position);
    // The pools with the views, or the pools alone before reserve() or after a refusal.
    SearchTracks search_tracks() const;
    void release();

private:
    const float* copy_values(const float* values, int length);

    int64_t tracks_ = 0;
    int32_t* ntracks_ = nullptr;
    SearchTrack* direct_ = nullptr;
    SearchTrack* mirrored_ = nullptr;
    std::vector<float*> blocks_;  // the copied values
    float* free_ = nullptr;       // the rest of the last block
    int64_t free_count_ = 0;
};
