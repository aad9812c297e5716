// The plain best shift search that defines the bits: the sequence score at every
// admissible shift, from the plain measures. Every fast search is compared with it.
#pragma once

#include <cstdint>

#include "core/records.h"

// Track t of the sequence at position x is pool[x * N + t], N being the ntracks of the
// FIRST sequence, for both sequences.

// Sum, from +0 in track order, of calcTrkScore over the track pairs where both tracks
// are active; 0 without such a pair.
float calcSeqScore(const Sequence* sequences, const Track* poolA, const Track* poolB, int a, int b,
                   int s, int normType, int scoreType);

// bestScore by calcSeqScore at every shift.
void bestScore_reference(const Sequence* sequences, const Track* tracks, const Track* mirrorTracks,
                         ScoreEntry* out, int a, int b, float minCommon, int usemirroring,
                         int normType, int scoreType);

// The plain scan over an explicit, unclamped range of shifts; lets a test show that
// the clamped range of admissible_shifts finds the same result.
ScoreEntry scan_shifts_reference(const Sequence* sequences, const Track* tracks,
                                 const Track* mirrorTracks, int a, int b, int64_t first,
                                 int64_t last, int usemirroring, int normType, int scoreType);
