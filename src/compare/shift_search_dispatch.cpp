/*
 * Hands one search, arguments unchanged, to the plain scan of every admissible shift, which writes
 * the result through out.
 */
#include "compare/shift_search.h"

void bestScore(const Sequence* sequences, const Track* tracks, const Track* mirrorTracks,
               ScoreEntry* out, int a, int b, float minCommon, int usemirroring, int normType,
               int scoreType) {
    bestScore_reference(sequences, tracks, mirrorTracks, out, a, b, minCommon, usemirroring,
                        normType, scoreType);
}
