#include "cluster/search_track_store.h"

#include <cstdlib>
#include <cstring>

#include "cluster/score_matrix.h"
#include "core/state.h"

namespace {

// Values per block: 8 MB, four huge pages, aligned to them; a track never spans two
// blocks.
constexpr int64_t BLOCK_VALUES = int64_t{2} << 20;
constexpr size_t HUGE_PAGE_BYTES = size_t{2} << 20;

void* allocate_or_null(int64_t count, size_t size) {
    if (count <= 0) return nullptr;
    void* memory = std::calloc(static_cast<size_t>(count), size);
    if (memory != nullptr) advise_huge_pages(memory, count * static_cast<int64_t>(size));
    return memory;
}

}  // namespace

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
    return true;
}

const float* SearchTrackStore::copy_values(const float* values, int length) {
    if (length > free_count_) {
        float* block = static_cast<float*>(std::aligned_alloc(HUGE_PAGE_BYTES, BLOCK_VALUES * sizeof(float)));
        if (block == nullptr) return values;  // the record's own values serve as well
        advise_huge_pages(block, BLOCK_VALUES * static_cast<int64_t>(sizeof(float)));
        blocks_.push_back(block);
        free_ = block;
        free_count_ = BLOCK_VALUES;
    }
    float* copy = free_;
    if (length > 0) std::memcpy(copy, values, sizeof(float) * static_cast<size_t>(length));
    free_ += length;
    free_count_ -= length;
    return copy;
}

void SearchTrackStore::record_sequence(int32_t position) {
    if (ntracks_ == nullptr) return;
    ntracks_[position] = sequence_mem[position].ntracks;
    for (int64_t p = position * tracks_; p < (position + 1) * tracks_; ++p) {
        direct_[p] = search_track_of(track_mem[p]);
        direct_[p].values = copy_values(track_mem[p].trk, track_mem[p].trk_len);
        if (mirrored_ == nullptr) continue;
        mirrored_[p] = search_track_of(mirror_track_mem[p]);
        mirrored_[p].values = copy_values(mirror_track_mem[p].trk, mirror_track_mem[p].trk_len);
    }
}

SearchTracks SearchTrackStore::search_tracks() const {
    return SearchTracks{sequence_mem, track_mem, mirror_track_mem, ntracks_, direct_, mirrored_};
}

void SearchTrackStore::release() {
    std::free(ntracks_);
    std::free(direct_);
    std::free(mirrored_);
    ntracks_ = nullptr;
    direct_ = nullptr;
    mirrored_ = nullptr;
    for (float* block : blocks_) std::free(block);
    blocks_.clear();
    free_ = nullptr;
    free_count_ = 0;
    tracks_ = 0;
}
