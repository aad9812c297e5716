/*
 * Finds the best shift by exhaustion: the two first tracks' lengths give the admissible range,
 * each shift in it is scored as a sum over track pairs, and a running best keeps the winner.
 */
#include "compare/shift_search_reference.h"

#include <cstddef>

#include "compare/running_best.h"
#include "compare/shift_range.h"
#include "compare/similarity.h"

float calcSeqScore(const Sequence* sequences, const Track* poolA, const Track* poolB, int a, int b,
                   int s, int normType, int scoreType) {
    // The first sequence's count strides both pools: with N = 3, track 1 of b = 2 is poolB[7].
    // Being ptrdiff_t, it also widens the index products.
    const ptrdiff_t N = sequences[a].ntracks;
    float sum = 0.0f;
    for (ptrdiff_t t = 0; t < N; ++t) {
        const Track& A = poolA[a * N + t];
        const Track& B = poolB[b * N + t];
        if (A.active && B.active) sum += calcTrkScore(A, B, s, normType, scoreType);
    }
    return sum;
}

ScoreEntry scan_shifts_reference(const Sequence* sequences, const Track* tracks,
                                 const Track* mirrorTracks, int a, int b, int64_t first,
                                 int64_t last, int usemirroring, int normType, int scoreType) {
    RunningBest best;
    // A 64-bit counter can step past a last of INT_MAX without overflow.
    for (int64_t s = first; s <= last; ++s) {
        // Shifts beyond +-2^31 are never asked for; the cast is exact for every test range.
        const int shift = static_cast<int>(s);
        // Direct is offered before mirrored, so at one shift the mirrored score must be greater to
        // win.
        best.offer(calcSeqScore(sequences, tracks, tracks, a, b, shift, normType, scoreType), s, 0);
        if (usemirroring) {
            best.offer(calcSeqScore(sequences, tracks, mirrorTracks, a, b, shift, normType, scoreType),
                       s, 1);
        }
    }
    // The shift is stored in 16 bits, so the range scanned must stay within -32768 ... 32767.
    return {best.score, static_cast<int16_t>(best.shift), best.mirrored};
}

void bestScore_reference(const Sequence* sequences, const Track* tracks, const Track* mirrorTracks,
                         ScoreEntry* out, int a, int b, float minCommon, int usemirroring,
                         int normType, int scoreType) {
    const FirstTrackLengths lengths = first_track_lengths(sequences, tracks, a, b);
    const ShiftRange range = admissible_shifts(lengths.lenA, lengths.lenB, minCommon);
    if (range.first > range.last) {
        *out = {SENTINEL_SCORE, 0, 0};
        return;
    }
    *out = scan_shifts_reference(sequences, tracks, mirrorTracks, a, b, range.first, range.last,
                                 usemirroring, normType, scoreType);
}
