// The best shift search between two sequences. Track t of the sequence at position x
// is pool[x * N + t], N being the ntracks of the FIRST sequence, for both sequences.
// bestScore reads the pools and writes nothing but *out, once, at the end; threads call
// it concurrently.
#pragma once

#include <cstdint>
#include <vector>

#include "compare/shift_range.h"
#include "core/records.h"

// Sum, from +0 in track order, of calcTrkScore over the track pairs where both tracks
// are active; 0 without such a pair.
float calcSeqScore(const Sequence* sequences, const Track* poolA, const Track* poolB, int a, int b,
                   int s, int normType, int scoreType);

// The best score of sequence b (and, with usemirroring, of its mirrored copies) against
// sequence a over the shifts admitted by minCommon, scanned in increasing shift order:
// a higher score wins, an equal one only at a shift nearer 0, and the mirrored score
// must beat the direct one at the same shift. The sentinel score, shift 0, mirrored 0
// when nothing scores above the sentinel. Runs the kernel chosen at run time.
void bestScore(const Sequence* sequences, const Track* tracks, const Track* mirrorTracks,
               ScoreEntry* out, int a, int b, float minCommon, int usemirroring, int normType,
               int scoreType);

// The plain search that defines the bits: calcSeqScore at every shift.
void bestScore_reference(const Sequence* sequences, const Track* tracks, const Track* mirrorTracks,
                         ScoreEntry* out, int a, int b, float minCommon, int usemirroring,
                         int normType, int scoreType);

// The plain scan over an explicit, unclamped range of shifts; lets a test show that
// the clamped range of admissible_shifts finds the same result.
ScoreEntry scan_shifts_reference(const Sequence* sequences, const Track* tracks,
                                 const Track* mirrorTracks, int a, int b, int64_t first,
                                 int64_t last, int usemirroring, int normType, int scoreType);

// trk_len of track 0 of the two sequences; 0 for both when the first sequence has no
// tracks (no track 0 to read).
struct FirstTrackLengths {
    int lenA;
    int lenB;
};
FirstTrackLengths first_track_lengths(const Sequence* sequences, const Track* tracks, int a, int b);

// The kernels bestScore can run: the plain search, and the vectorised search built for
// the baseline instruction set, for AVX2 and for AVX-512. All give the same bits.
enum class ShiftSearchTarget { reference, portable, avx2, avx512 };

const char* shift_search_target_name(ShiftSearchTarget target);
// The targets this processor can run, the plain one first and the default last.
std::vector<ShiftSearchTarget> runnable_shift_search_targets();
// The target bestScore runs. By default the widest the processor can run, or the plain
// one in a build with ALIGNCLUSTER_REFERENCE=1. Set it on the main thread, outside the
// parallel loops; a target the processor cannot run is ignored.
ShiftSearchTarget shift_search_target();
void set_shift_search_target(ShiftSearchTarget target);
