// Process-wide settings, counters, record pools and the slot table. They are single
// instances shared by every subsystem; no object wraps them.
#pragma once

#include <cstdint>

#include "core/records.h"

// Settings, each set by a key of the input document and shown in the result document.
extern float minCommon;    // least overlap, as a fraction of the shorter first track
extern float cuts;         // trimming fraction for merged tracks
extern int32_t usemirroring;
extern int32_t normType;   // key "normalization"
extern int32_t scoreType;  // key "scoreStyle"
extern int32_t mergeStyle;
extern int32_t weighting;

// Counters.
extern int32_t sequencecount;  // n; -1 while not given
extern int32_t trackcount;     // T; -1 while not given
extern int32_t sequence_mem_offset;
extern int32_t track_mem_offset;
extern int32_t longest_track_len;
extern int32_t slt_len;

// Pools. Track t of the Sequence at position p is track_mem[p * trackcount + t]; its
// mirrored copy sits at the same position of mirror_track_mem.
extern Sequence* sequence_mem;
extern Track* track_mem;
extern Track* mirror_track_mem;

// Slot k holds the position of the Sequence in row and column k of the score matrix,
// or -1 once emptied.
extern int32_t slt[SLOT_TABLE_SIZE];

// Takes the next Sequence of the pool and resets it to a leaf. Does not check capacity.
int32_t init_sequence();
// Takes the next Track of the pool: values 0, active 1, empty name. Does not check capacity.
int32_t init_track();

// Puts every setting, counter and the slot table back to its state before reading and
// releases the pools. For harnesses that run the tool more than once in one process.
void reset_state();
