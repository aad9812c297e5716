// A merge's searches shared on demand across the processes. Each process lists the
// searches of its own cells (plan_merge_cells) in a window of its own, beside a word
// that hands them out in chunks: the count of chunks and the next one. It takes its own
// chunks from that word, then chunks of the other processes' lists from theirs (a
// one-sided fetch-and-add, which the holder does not answer), and sends each result to
// the holder; the holder then waits for the results of the chunks others took. A
// process that is slow in one merge thus holds up the choice of the next by a chunk at
// most, where with fixed shares every other process waited for its last search.
//
// Why no chunk is taken from a stale list. A process publishes merge k's list after the
// choice of merge k, which needs every other process's offer, and a process offers only
// once it has stopped taking chunks of merge k - 1; the holder of a list waits for all
// its chunks before it offers again. A word read before its holder published merge k's
// list shows merge k - 1's, every chunk taken.
#pragma once

#include <mpi.h>

#include <cstdint>
#include <vector>

#include "cluster/score_matrix.h"
#include "mpi/rank_cells.h"

class SharedSearches {
public:
    // Collective: every process of the group, before the first merge.
    explicit SharedSearches(int32_t n);
    // Collective, after the last merge.
    ~SharedSearches();
    SharedSearches(const SharedSearches&) = delete;
    SharedSearches& operator=(const SharedSearches&) = delete;

    // Runs the searches of the plan, and chunks of the other processes' plans of the same
    // merge, until every search of this process's plan is written into its cell.
    void run(RankCells& cells, const MergeCells& merge, const SearchPools& pools, const SearchSettings& settings);

private:
    // Takes the next chunk of process p's list: its index, or -1 when every one is taken.
    int32_t take_chunk(int p);
    // The searches of `count` pairs into the scratch cells 0 ... count - 1.
    void search(const SequencePair* pairs, int32_t count, const SearchPools& pools, const SearchSettings& settings);

    int rank_;
    int ranks_;
    MPI_Win window_ = MPI_WIN_NULL;
    MPI_Comm results_ = MPI_COMM_NULL;
    int64_t* word_ = nullptr;       // here: chunks << 32 | next chunk
    SequencePair* listed_ = nullptr;  // here: the plan's pairs, in the plan's order
    ScoreMatrix scratch_;
    std::vector<SequencePair> taken_;   // a chunk of another process's pairs
    std::vector<char> message_;
    std::vector<std::vector<char>> sent_;
    std::vector<MPI_Request> sending_;
};
