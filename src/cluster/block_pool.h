// Runs of a few kilobytes handed out from large blocks, none spanning two, all freed at
// once: the search store's copies of the values and its kept spectra.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "cluster/score_matrix.h"

template <typename T>
class BlockPool {
public:
    // Blocks of block_count elements aligned to `alignment` bytes (advised as huge pages
    // when huge_pages), at most budget_bytes of them in all.
    BlockPool(int64_t block_count, size_t alignment, bool huge_pages, int64_t budget_bytes)
        : block_count_(block_count), alignment_(alignment), huge_pages_(huge_pages), budget_(budget_bytes) {}
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    ~BlockPool() { release(); }

    // Room for count elements (at most block_count), or null when not granted.
    T* take(int64_t count) {
        if (count > free_count_) {
            const int64_t bytes = block_count_ * static_cast<int64_t>(sizeof(T));
            if (bytes_ + bytes > budget_) return nullptr;
            T* block = static_cast<T*>(std::aligned_alloc(alignment_, static_cast<size_t>(bytes)));
            if (block == nullptr) return nullptr;
            if (huge_pages_) advise_huge_pages(block, bytes);
            blocks_.push_back(block);
            bytes_ += bytes;
            free_ = block;
            free_count_ = block_count_;
        }
        T* room = free_;
        free_ += count;
        free_count_ -= count;
        return room;
    }
    int64_t bytes() const { return bytes_; }
    void release() {
        for (T* block : blocks_) std::free(block);
        blocks_.clear();
        free_ = nullptr;
        free_count_ = 0;
        bytes_ = 0;
    }

private:
    int64_t block_count_;
    size_t alignment_;
    bool huge_pages_;
    int64_t budget_;
    std::vector<T*> blocks_;
    T* free_ = nullptr;  // the rest of the last block
    int64_t free_count_ = 0;
    int64_t bytes_ = 0;
};
