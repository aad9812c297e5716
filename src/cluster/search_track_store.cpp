/*
 * Builds flat arrays of track views, indexed by sequence position times tracks per sequence plus
 * track, and hands them to the searches as plain pointers. reserve() must succeed before recording
 * has an effect; the recording calls return at once while ntracks_ is null. Recording fills the
 * views first and the spectra second, because a spectrum is computed from the view and its copied
 * values. The store gives no block back before release(), so recording a position again takes
 * fresh room.
 */
#include "cluster/search_track_store.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cluster/score_matrix.h"
#include "cluster/team_size.h"
#include "compare/instruction_set.h"
#include "compare/score_intervals.h"
#include "core/state.h"

namespace {

// Entries start zeroed, so a position not yet recorded has zero bytes rather than stray pointers.
void* allocate_or_null(int64_t count, size_t size) {
    if (count <= 0) return nullptr;
    void* memory = std::calloc(static_cast<size_t>(count), size);
    if (memory != nullptr) advise_huge_pages(memory, count * static_cast<int64_t>(size));
    return memory;
}

// The work of one track's spectrum per bin of its size (about 8 us at size 2048: the
// preparation, the forward transform and the rounding to single precision).
constexpr double SPECTRUM_NANOSECONDS_PER_BIN = 4.0;

}  // namespace

// Values per block: 8 MB, four huge pages, aligned to them. Spectra per block: 8 MB,
// aligned to cache lines, within the budget.
SearchTrackStore::SearchTrackStore()
    : values_(int64_t{2} << 20, size_t{2} << 20, true, INT64_MAX),
      spectrum_bins_(int64_t{2} << 20, 64, false, KEPT_SPECTRA_BUDGET) {}

bool SearchTrackStore::reserve(int64_t sequences, int64_t tracks, bool mirrors) {
    release();
    if (sequences <= 0 || tracks <= 0) return false;
    tracks_ = tracks;
    const int64_t positions = sequences * tracks;
    ntracks_ = static_cast<int32_t*>(allocate_or_null(sequences, sizeof(int32_t)));
    direct_ = static_cast<SearchTrack*>(allocate_or_null(positions, sizeof(SearchTrack)));
    if (mirrors) mirrored_ = static_cast<SearchTrack*>(allocate_or_null(positions, sizeof(SearchTrack)));
    // A missing mirrored array counts as a refusal only when mirrors were asked for; release()
    // then frees whichever arrays were granted.
    if (ntracks_ == nullptr || direct_ == nullptr || (mirrors && mirrored_ == nullptr)) {
        release();
        return false;
    }
    const InstructionSet& set = search_instruction_set();
    // If kept_ is refused here, reserve() still succeeds: the views work alone and search_tracks()
    // passes no spectra.
    if (!is_plain(set) && scoreType >= 0 && scoreType <= 3) {
        kept_ = static_cast<KeptSpectrum*>(allocate_or_null(positions, sizeof(KeptSpectrum)));
        steps_ = set.filter;
        spectra_ = {scoreType, kept_};
    }
    return true;
}

void SearchTrackStore::keep_spectrum(int64_t p) { make_spectrum(p, reserve_spectrum(p)); }

float* SearchTrackStore::reserve_spectrum(int64_t p) {
    const SearchTrack& track = direct_[p];
    if (track.length == 0) return nullptr;
    // None beyond the budget: the searches transform the track.
    return spectrum_bins_.take(kept_spectrum_floats(kept_spectrum_size(track.length, minCommon)));
}

void SearchTrackStore::make_spectrum(int64_t p, float* bins) {
    // Cleared first, so that a position recorded again without bins does not keep its former
    // spectrum.
    kept_[p] = {};
    if (bins == nullptr) return;
    const SearchTrack& track = direct_[p];
    kept_[p] = make_kept_spectrum(*steps_, track, spectra_.style, kept_spectrum_size(track.length, minCommon), bins);
    // Set after the assignment above, which replaces the whole entry. It compares both views, so
    // record_views must already have filled them for p.
    kept_[p].mirror_reverses = mirrored_ != nullptr && is_mirror_of(mirrored_[p], track);
}

const float* SearchTrackStore::copy_values(const float* values, int length) {
    float* copy = values_.take(length);
    if (copy == nullptr) return values;  // the record's own values serve as well
    if (length > 0) std::memcpy(copy, values, sizeof(float) * static_cast<size_t>(length));
    return copy;
}

void SearchTrackStore::record_views(int32_t position) {
    ntracks_[position] = sequence_mem[position].ntracks;
    // With tracks_ = 3, position 2 covers p = 6, 7 and 8. The product is 64-bit because tracks_
    // is.
    for (int64_t p = position * tracks_; p < (position + 1) * tracks_; ++p) {
        direct_[p] = search_track_of(track_mem[p]);
        direct_[p].values = copy_values(track_mem[p].trk, track_mem[p].trk_len);
        if (mirrored_ != nullptr) {
            mirrored_[p] = search_track_of(mirror_track_mem[p]);
            mirrored_[p].values = copy_values(mirror_track_mem[p].trk, mirror_track_mem[p].trk_len);
        }
    }
}

void SearchTrackStore::record_sequence(int32_t position) {
    if (ntracks_ == nullptr) return;
    record_views(position);
    if (kept_ == nullptr) return;
    for (int64_t p = position * tracks_; p < (position + 1) * tracks_; ++p) keep_spectrum(p);
}

void SearchTrackStore::record_inputs(int32_t count) {
    if (ntracks_ == nullptr) return;
    for (int32_t x = 0; x < count; ++x) record_views(x);
    if (kept_ == nullptr) return;
    const int64_t positions = count * tracks_;
    std::vector<float*> bins(static_cast<size_t>(positions));
    double nanoseconds = 0;
    for (int64_t p = 0; p < positions; ++p) {
        // Bins are taken serially, since every call draws on the one shared pool; only the
        // transforms below run in parallel.
        bins[p] = reserve_spectrum(p);
        // Only tracks that got bins count as work. At size 2048 each adds 8192 ns, so 61 spectra
        // (499712 ns) stay on one thread and 62 (507904 ns) are worth two.
        if (bins[p] != nullptr) nanoseconds += SPECTRUM_NANOSECONDS_PER_BIN * kept_spectrum_size(direct_[p].length, minCommon);
    }
    const int threads = threads_for_work(nanoseconds);
    // Each position's spectrum is its own: the bins do not depend on the team.
#pragma omp parallel for schedule(dynamic, 16) num_threads(threads)
    for (int64_t p = 0; p < positions; ++p) make_spectrum(p, bins[p]);
}

SearchTracks SearchTrackStore::search_tracks() const {
    // The result borrows the store's arrays and the address of spectra_, so it must not be used
    // after release() or the store's end.
    return SearchTracks{sequence_mem, track_mem, mirror_track_mem, ntracks_,
                        direct_,      mirrored_, kept_ != nullptr ? &spectra_ : nullptr};
}

// Works on a partly reserved or already released store, as free accepts null and each pointer is
// reset; reserve() and the destructor rely on this.
void SearchTrackStore::release() {
    std::free(ntracks_);
    std::free(direct_);
    std::free(mirrored_);
    ntracks_ = nullptr;
    direct_ = nullptr;
    mirrored_ = nullptr;
    values_.release();
    tracks_ = 0;
    std::free(kept_);
    kept_ = nullptr;
    spectra_ = {};
    steps_ = nullptr;
    spectrum_bins_.release();
}
