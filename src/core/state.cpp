/*
 * Holds the process-wide settings and counters and hands out pool records by position. The two
 * init functions advance an offset and return its old value, so positions run 0, 1, 2 and so on,
 * and no record is given back singly; the pools must be allocated before the first call.
 * reset_state returns everything to its initial values and is registered to run with the other
 * resets.
 */
#include "core/state.h"

#include <cstdlib>
#include <cstring>

#include "core/defaults.h"
#include "core/run_state.h"

float minCommon = defaults::minCommon;
float cuts = defaults::cuts;
int32_t usemirroring = defaults::usemirroring;
int32_t normType = defaults::normType;
int32_t scoreType = defaults::scoreType;
int32_t mergeStyle = defaults::mergeStyle;
int32_t weighting = defaults::weighting;

int32_t sequencecount = -1;
int32_t trackcount = -1;
int32_t sequence_mem_offset = 0;
int32_t track_mem_offset = 0;
int32_t longest_track_len = 0;
int32_t slt_len = 0;

Sequence* sequence_mem = nullptr;
Track* track_mem = nullptr;
Track* mirror_track_mem = nullptr;

int32_t slt[SLOT_TABLE_SIZE];

int32_t init_sequence() {
    const int32_t position = sequence_mem_offset++;
    Sequence& s = sequence_mem[position];
    s.ntracks = 0;
    s.treesize = 1;
    s.order = -1;
    s.ss1 = -1;
    s.ss2 = -1;
    s.alignmentshift = 0;
    s.cutstart = 0;
    s.cutend = 0;
    s.shift = 0;
    s.mirrored = 0;
    std::memset(s.identifier, 0, sizeof s.identifier);
    s.index = position;
    return position;
}

int32_t init_track() {
    const int32_t position = track_mem_offset++;
    // Only trk, active and name are set here; the lengths, weights and statistics keep what the
    // memory held.
    Track& t = track_mem[position];
    std::memset(t.trk, 0, sizeof t.trk);
    t.active = 1;
    std::memset(t.name, 0, sizeof t.name);
    return position;
}

void reset_state() {
    minCommon = defaults::minCommon;
    cuts = defaults::cuts;
    usemirroring = defaults::usemirroring;
    normType = defaults::normType;
    scoreType = defaults::scoreType;
    mergeStyle = defaults::mergeStyle;
    weighting = defaults::weighting;
    sequencecount = -1;
    trackcount = -1;
    sequence_mem_offset = 0;
    track_mem_offset = 0;
    longest_track_len = 0;
    slt_len = 0;
    // free accepts null and the pointers are nulled below, so a reset before any allocation, or
    // two in a row, releases nothing twice.
    std::free(sequence_mem);
    std::free(track_mem);
    std::free(mirror_track_mem);
    sequence_mem = nullptr;
    track_mem = nullptr;
    mirror_track_mem = nullptr;
    std::memset(slt, 0, sizeof slt);
}

namespace {
[[maybe_unused]] const bool registered =
    register_run_state("core/state: settings, counters, pools, slot table", reset_state);
}  // namespace
