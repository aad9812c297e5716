#include "cluster/search_track_store.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cluster/score_matrix.h"
#include "compare/instruction_set.h"
#include "compare/score_intervals.h"
#include "core/state.h"

namespace {

void* allocate_or_null(int64_t count, size_t size) {
    if (count <= 0) return nullptr;
    void* memory = std::calloc(static_cast<size_t>(count), size);
    if (memory != nullptr) advise_huge_pages(memory, count * static_cast<int64_t>(size));
    return memory;
}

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
    if (ntracks_ == nullptr || direct_ == nullptr || (mirrors && mirrored_ == nullptr)) {
        release();
        return false;
    }
    const InstructionSet& set = search_instruction_set();
    if (!is_plain(set) && scoreType >= 0 && scoreType <= 3) {
        kept_ = static_cast<KeptSpectrum*>(allocate_or_null(positions, sizeof(KeptSpectrum)));
        steps_ = set.filter;
        spectra_ = {scoreType, kept_};
    }
    return true;
}

void SearchTrackStore::keep_spectrum(int64_t p) {
    const SearchTrack& track = direct_[p];
    kept_[p] = {};
    if (track.length == 0) return;
    const int size = kept_spectrum_size(track.length, minCommon);
    float* bins = spectrum_bins_.take(kept_spectrum_floats(size));
    if (bins == nullptr) return;  // beyond the budget: the searches transform the track
    kept_[p] = make_kept_spectrum(*steps_, track, spectra_.style, size, bins);
    kept_[p].mirror_reverses = mirrored_ != nullptr && is_mirror_of(mirrored_[p], track);
}

const float* SearchTrackStore::copy_values(const float* values, int length) {
    float* copy = values_.take(length);
    if (copy == nullptr) return values;  // the record's own values serve as well
    if (length > 0) std::memcpy(copy, values, sizeof(float) * static_cast<size_t>(length));
    return copy;
}

void SearchTrackStore::record_sequence(int32_t position) {
    if (ntracks_ == nullptr) return;
    ntracks_[position] = sequence_mem[position].ntracks;
    for (int64_t p = position * tracks_; p < (position + 1) * tracks_; ++p) {
        direct_[p] = search_track_of(track_mem[p]);
        direct_[p].values = copy_values(track_mem[p].trk, track_mem[p].trk_len);
        if (mirrored_ != nullptr) {
            mirrored_[p] = search_track_of(mirror_track_mem[p]);
            mirrored_[p].values = copy_values(mirror_track_mem[p].trk, mirror_track_mem[p].trk_len);
        }
        if (kept_ != nullptr) keep_spectrum(p);
    }
}

SearchTracks SearchTrackStore::search_tracks() const {
    return SearchTracks{sequence_mem, track_mem, mirror_track_mem, ntracks_,
                        direct_,      mirrored_, kept_ != nullptr ? &spectra_ : nullptr};
}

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
