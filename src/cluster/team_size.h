// How many threads a parallel step of the run is worth. Starting a team costs the
// runtime far more than a small step saves: the threads' start and, after the step,
// their spinning, which competes with the calling thread's serial work on a busy
// machine. So each parallel loop sizes its team by an estimate of its work, and a step
// that cannot keep a second thread busy runs on the calling thread and starts no team
// at all. The results do not depend on the team: every item of a step writes its own
// cells.
#pragma once

#include <cstdint>

// The team for a step of about `nanoseconds` of work on one thread: one thread per
// quarter millisecond of it, at least one, at most the runtime's default team.
int threads_for_work(double nanoseconds);

// A rough estimate of one best shift search against tracks of track_length values,
// over every track of a sequence and both sides when mirroring is on.
double search_nanoseconds(int32_t track_length);

// The estimate of `pairs` searches between the input's longest tracks: the work of the
// all-pairs fill, and about that of all the merges' updates together (every merge
// searches the cluster against every occupied slot), which sizes the merge loop's team.
double pair_searches_nanoseconds(double pairs);

// The work of the run's loops over cells of the score matrix, per cell: the wipe writes
// a score into memory touched for the first time, a row-best pass reads one.
constexpr double WIPE_NANOSECONDS_PER_CELL = 1.0;
constexpr double SCAN_NANOSECONDS_PER_CELL = 0.5;

// Whether the update after a merge, `searches` searches against a cluster whose tracks
// hold cluster_length values, is worth waking the merge loop's team for; below about
// 40 microseconds the calling thread does it alone.
bool update_worth_sharing(int32_t searches, int32_t cluster_length);
