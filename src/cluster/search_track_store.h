// The run's dense search data: for every Track position the view of the track and of
// its mirrored copy, with the values copied into large blocks, and every Sequence's
// ntracks. Written once for each input sequence and once for each cluster, right after
// its tracks are complete; the searches read nothing else. The records stay as they
// are. Memory beyond the pools that is not granted costs speed only: a view whose
// values could not be copied points at the record's, and without the views at all the
// searches read the records. With the views, the store keeps each direct track's
// spectrum (compare/kept_spectrum.h) within KEPT_SPECTRA_BUDGET bytes; a track beyond it
// is transformed by each search that needs it, as without the store.
#pragma once

#include <cstdint>

#include "cluster/block_pool.h"
#include "compare/kept_spectrum.h"
#include "compare/search_track.h"

struct FilterSteps;

// The most bytes the kept spectra take: 1 GiB.
constexpr int64_t KEPT_SPECTRA_BUDGET = int64_t{1} << 30;

class SearchTrackStore {
public:
    SearchTrackStore();
    SearchTrackStore(const SearchTrackStore&) = delete;
    SearchTrackStore& operator=(const SearchTrackStore&) = delete;
    ~SearchTrackStore() { release(); }

    // Room for the views of `sequences` Sequence positions of `tracks` tracks each, with
    // mirrored views when `mirrors`; false (and no views) when it is not granted. The
    // spectra are kept for the run's scoreStyle with the searches' filter steps, unless
    // the searches run the plain instruction set (which has no filter).
    bool reserve(int64_t sequences, int64_t tracks, bool mirrors);
    // The views of the Sequence at `position` of the pools and of its tracks and mirrored
    // copies, which must be complete, and their spectra.
    void record_sequence(int32_t position);
    // record_sequence of the input sequences 0 ... count - 1, their spectra made on a
    // team sized by the transforms' work. The bins are taken in the order
    // record_sequence takes them, so the budget keeps the same spectra.
    void record_inputs(int32_t count);
    // The bytes the kept spectra take.
    int64_t spectra_bytes() const { return spectrum_bins_.bytes(); }
    // The pools with the views, or the pools alone before reserve() or after a refusal.
    SearchTracks search_tracks() const;
    void release();

private:
    const float* copy_values(const float* values, int length);
    void record_views(int32_t position);
    // keep_spectrum: reserve_spectrum (the bins, taken in order; none beyond the
    // budget), then make_spectrum (the transform, on any thread).
    void keep_spectrum(int64_t p);
    float* reserve_spectrum(int64_t p);
    void make_spectrum(int64_t p, float* bins);

    int64_t tracks_ = 0;
    int32_t* ntracks_ = nullptr;
    SearchTrack* direct_ = nullptr;
    SearchTrack* mirrored_ = nullptr;
    BlockPool<float> values_;  // the copied values

    KeptSpectrum* kept_ = nullptr;  // per position, with the spectra
    KeptSpectra spectra_;
    const FilterSteps* steps_ = nullptr;
    BlockPool<float> spectrum_bins_;
};
