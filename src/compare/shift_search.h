// The best shift search between two sequences: the two entries of the search. Each
// forms a search's shifts once, chooses its strategy by one cost rule (shift_search.cpp:
// the plain search, lanes of short pairs, the FFT candidate filter or the scan of every
// shift; search_strategy.h) and runs it with the instruction set in force
// (instruction_set.h). Track t of the sequence at position x is pool[x * N + t], N being
// the ntracks of the FIRST sequence, for both sequences. The searches only read the
// pools; threads call them concurrently.
#pragma once

#include "compare/search_settings.h"
#include "compare/search_track.h"
#include "core/records.h"

// Positions of the two sequences of a search, first and second as bestScore takes them.
struct SequencePair {
    int first;
    int second;
};

// The best score of sequence b (and, with usemirroring, of its mirrored copies) against
// sequence a over the shifts admitted by minCommon, scanned in increasing shift order:
// a higher score wins, an equal one only at a shift nearer 0, and the mirrored score
// must beat the direct one at the same shift. The sentinel score, shift 0, mirrored 0
// when nothing scores above the sentinel. Reads the views of the data, or the records
// when the data hold none; the same result bit for bit.
ScoreEntry bestScore(const SearchTracks& data, const SearchSettings& settings, int a, int b);

// bestScore of every pair: out[k] for pairs[k]. Pairs of short tracks are searched
// several at a time, one pair per vector lane (compare/short_pair_lanes.h); the others
// one by one. The same results bit for bit, in whatever order the pairs come; the
// fill, the line update and the MPI run search through this entry.
void bestScores(const SearchTracks& data, const SearchSettings& settings, const SequencePair* pairs,
                int count, ScoreEntry* out);
