// A cell as the processes send it to each other: its score and its packed shift and
// flag (score_matrix.h), six bytes, the bits the holder stores.
#pragma once

#include <cstring>

#include "cluster/score_matrix.h"

constexpr size_t PACKED_CELL_BYTES = sizeof(float) + sizeof(uint16_t);

// Writes the entry at `at`; returns the place after it.
inline char* put_packed_cell(char* at, const ScoreEntry& entry) {
    const uint16_t placement = packed_placement(entry);
    std::memcpy(at, &entry.score, sizeof(float));
    std::memcpy(at + sizeof(float), &placement, sizeof placement);
    return at + PACKED_CELL_BYTES;
}

// Reads the entry at `at` into `entry`; returns the place after it.
inline const char* take_packed_cell(const char* at, ScoreEntry& entry) {
    float score = 0;
    uint16_t placement = 0;
    std::memcpy(&score, at, sizeof score);
    std::memcpy(&placement, at + sizeof(float), sizeof placement);
    entry = unpacked_entry(score, placement);
    return at + PACKED_CELL_BYTES;
}
