// The steps of the clustering run that every way of running it shares: preparing the
// input tracks, the counts it prints, and the merge of the chosen pair.
#pragma once

#include <cstdint>

#include "cluster/score_matrix.h"
#include "core/records.h"

// Ends the process when sequences are to be compared without a track; refreshes the
// statistics of every input track, finds longest_track_len and, with mirroring on,
// builds the mirror pool; prints the counts up to "Calculating ... scores...".
void prepare_run(int32_t n);

// Releases the mirror pool, if any.
void release_mirror_pool();

// The pools and settings every best shift search of the run receives.
SearchPools current_pools();
SearchSettings current_settings();

// The progress step: (n + 100) / 50.
int32_t progress_step_of(int32_t n);

// The memory that the merges write the clusters' records into, one part of it a pool:
// the clusters' Sequence records, their Track records and, with mirroring, their
// mirrored Track records. Before the first merge no page of it has been written.
struct RecordMemory {
    unsigned char* begin;
    int64_t bytes;
};
// The parts for the n - 1 merges of a run of n sequences, before the first merge;
// returns how many there are (up to 3).
int cluster_record_memory(int32_t n, RecordMemory parts[3]);

// The length of the first track of the Sequence in slot x: what a search against it
// costs, for the estimates of an update's work.
int32_t first_track_length_in_slot(int32_t x);

// How a merge places the two subtrees in the new cluster's frame: recorded and resolved
// once after the last merge (the default), or walked at every merge, as the plain
// bookkeeping that the reference program keeps. The result is the same.
enum class SubtreePlacement { deferred, walked };
void set_subtree_placement(SubtreePlacement placement);

// Merge k of the pair in the chosen row-best entry: unfolds it into the slots C < E,
// makes the cluster, puts it into slot C, empties slot E and prints the merge's
// progress line. After the last merge (k == n - 1) every alignmentshift and mirrored
// flag is final. Returns the cluster.
Sequence* merge_chosen_pair(int32_t k, int32_t n, const RowBest& best, int32_t& C, int32_t& E);
