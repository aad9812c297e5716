// A merge's searches shared on demand across the processes. Each process lists the
// searches of the cluster's pairs with the occupied slots of its own class mod R, in a
// window of its own beside a word that hands them out in chunks: the count of searches
// and the next chunk. It takes its own chunks from that word, then chunks of the other
// processes' lists from theirs (a one-sided fetch-and-add, which the lister does not
// answer), and sends each result to the holder of its cell (cell_deal.h): those of its
// own list in one message per holder (at most two: the pairs of a class with the
// cluster lie on two diagonals), those of another's chunk at once. Each process then
// waits until every cell it holds of the merge is written. A process that is slow in
// one merge thus holds up the choice of the next by a chunk at most, where with fixed
// shares every other process waited for its last search.
//
// Why the lists go by the slot's class and not by the cell's holder. The holder of
// the cluster's pair with slot a changes with the cluster, so a process searching its
// own cells reads every sequence's search data in turn, and 8 processes, each with its
// copy, outgrow the shared cache (8 one-thread runs side by side searched 1.25 times
// slower than one alone). By class, a process reads the same eighth of the sequences
// from merge to merge.
//
// Why no chunk is taken from a stale list. A process publishes merge k's list after the
// choice of merge k, which needs every other process's offer, and a process offers only
// once it has stopped taking chunks of merge k - 1. A word read before its lister
// published merge k's list shows merge k - 1's, every chunk taken.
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

    // Runs the searches of this process's list and chunks of the others' lists of the
    // same merge, until every search of the plan (the cells held here) is written.
    void run(RankCells& cells, const MergeCells& merge, const SearchPools& pools, const SearchSettings& settings);

private:
    // A search as listed in the window: the pair, and the cell's holder and place there.
    struct ListedSearch {
        SequencePair pair;
        int64_t stored;
        int32_t holder;
        int32_t unused;
    };
    // Lists the merge's searches of the pairs of the cluster with the occupied slots of
    // this process's class mod R, the cluster's side first; returns how many.
    int32_t list_searches(const RankCells& cells, const MergeCells& merge);
    // Takes the next chunk of process p's list, the searches begin ... end - 1 there;
    // false when every one is taken.
    bool take_chunk(int p, int32_t& begin, int32_t& end);
    // The searches, each result written into its cell here or kept for its holder.
    void search_and_deliver(const ListedSearch* searches, int32_t count, RankCells& cells, const SearchPools& pools,
                            const SearchSettings& settings);
    // Sends the results kept for each holder as one message.
    void send_outgoing();
    // Writes the results of one message into the cells held here.
    void receive(RankCells& cells);

    int rank_;
    int ranks_;
    MPI_Win window_ = MPI_WIN_NULL;
    MPI_Comm results_ = MPI_COMM_NULL;
    int64_t* word_ = nullptr;         // here: the list's searches << 32 | next chunk
    ListedSearch* listed_ = nullptr;  // here: this process's list of the merge
    ScoreMatrix scratch_;
    std::vector<ListedSearch> taken_;  // a chunk of another process's list
    std::vector<ListedSearch> cluster_second_;
    int32_t written_ = 0;  // of the cells held here, in this merge
    std::vector<char> message_;
    std::vector<std::vector<char>> outgoing_;  // per holder
    std::vector<std::vector<char>> sent_;
    std::vector<MPI_Request> sending_;
};
