#include "mpi/shared_searches.h"

#include <cstring>

#include "mpi/packed_cell.h"
#include "mpi/waiting.h"

namespace {

// Searches per chunk: some tens of microseconds at length 200, against about a
// microsecond to take a chunk.
constexpr int32_t CHUNK = 16;
constexpr int RESULT_TAG = 0;
constexpr SequencePair NO_PAIR{-1, -1};

int64_t word_of(int32_t chunks, int32_t next) { return int64_t{chunks} << 32 | next; }

// A chunk's results as sent to the holder: the chunk, then each cell's score and its
// packed shift and flag.
constexpr size_t MESSAGE_BYTES = sizeof(int32_t) + CHUNK * PACKED_CELL_BYTES;

void pack_results(int32_t chunk, const ScoreMatrix& scratch, int32_t count, char* message) {
    std::memcpy(message, &chunk, sizeof chunk);
    char* at = message + sizeof chunk;
    for (int32_t i = 0; i < count; ++i) at = put_packed_cell(at, read_cell(scratch, i));
}

void unpack_results(const char* message, RankCells& cells, const MergeCells& merge) {
    int32_t chunk = 0;
    std::memcpy(&chunk, message, sizeof chunk);
    const char* at = message + sizeof chunk;
    const int32_t count = static_cast<int32_t>(merge.searches.size());
    for (int32_t i = chunk * CHUNK; i < count && i < chunk * CHUNK + CHUNK; ++i) {
        ScoreEntry entry;
        at = take_packed_cell(at, entry);
        write_cell(cells.stored, merge.searches[i].stored, entry);
    }
}

}  // namespace

SharedSearches::SharedSearches(int32_t n) : taken_(CHUNK), message_(MESSAGE_BYTES) {
    MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
    MPI_Comm_size(MPI_COMM_WORLD, &ranks_);
    const MPI_Aint bytes = sizeof(int64_t) + (MPI_Aint{n > 0 ? n : 0} + CHUNK) * sizeof(SequencePair);
    void* memory = nullptr;
    MPI_Win_allocate(bytes, 1, MPI_INFO_NULL, MPI_COMM_WORLD, &memory, &window_);
    word_ = static_cast<int64_t*>(memory);
    listed_ = reinterpret_cast<SequencePair*>(static_cast<char*>(memory) + sizeof(int64_t));
    MPI_Comm_dup(MPI_COMM_WORLD, &results_);
    scratch_ = allocate_score_rows(CHUNK, 1);
    MPI_Win_lock_all(MPI_MODE_NOCHECK, window_);
    *word_ = word_of(0, 0);
    MPI_Win_sync(window_);
    // No process reads a word before every word says "nothing to take".
    wait_at_barrier();
}

SharedSearches::~SharedSearches() {
    wait_for_all(sending_.data(), static_cast<int>(sending_.size()));
    // Freeing the window waits for every process: let them arrive without spinning.
    wait_at_barrier();
    MPI_Win_unlock_all(window_);
    MPI_Win_free(&window_);
    MPI_Comm_free(&results_);
    release_score_matrix(scratch_);
}

int32_t SharedSearches::take_chunk(int p) {
    const int64_t one = 1;
    int64_t word = 0;
    MPI_Fetch_and_op(&one, &word, MPI_INT64_T, p, 0, MPI_SUM, window_);
    MPI_Win_flush(p, window_);
    const int32_t chunks = static_cast<int32_t>(word >> 32);
    const int32_t next = static_cast<int32_t>(word & 0xFFFFFFFF);
    return next < chunks ? next : -1;
}

void SharedSearches::search(const SequencePair* pairs, int32_t count, const SearchPools& pools,
                            const SearchSettings& settings) {
    CellSearches searches(pools, scratch_, settings);
    for (int32_t i = 0; i < count; ++i) searches.add(pairs[i], i);
    searches.flush();
}

void SharedSearches::run(RankCells& cells, const MergeCells& merge, const SearchPools& pools,
                         const SearchSettings& settings) {
    const int32_t count = static_cast<int32_t>(merge.searches.size());
    const int32_t chunks = (count + CHUNK - 1) / CHUNK;
    for (int32_t i = 0; i < count; ++i) listed_[i] = merge.searches[i].pair;
    // The last chunk's end, for those who take it.
    for (int32_t i = count; i < chunks * CHUNK; ++i) listed_[i] = NO_PAIR;
    MPI_Win_sync(window_);
    const int64_t published = word_of(chunks, 0);
    int64_t previous = 0;
    MPI_Fetch_and_op(&published, &previous, MPI_INT64_T, rank_, 0, MPI_REPLACE, window_);
    MPI_Win_flush(rank_, window_);

    // Own chunks first, written straight into the cells.
    int32_t chunks_here = 0;
    for (int32_t chunk; (chunk = take_chunk(rank_)) >= 0; ++chunks_here) {
        const int32_t begin = chunk * CHUNK;
        const int32_t end = begin + CHUNK < count ? begin + CHUNK : count;
        CellSearches searches(pools, cells.stored, settings);
        for (int32_t i = begin; i < end; ++i) searches.add(merge.searches[i].pair, merge.searches[i].stored);
        searches.flush();
    }

    // Then the others' chunks, each result sent to its holder.
    for (int step = 1; step < ranks_; ++step) {
        const int p = (rank_ + step) % ranks_;
        for (int32_t chunk; (chunk = take_chunk(p)) >= 0;) {
            MPI_Get(taken_.data(), CHUNK * static_cast<int>(sizeof(SequencePair)), MPI_BYTE, p,
                    sizeof(int64_t) + MPI_Aint{chunk} * CHUNK * sizeof(SequencePair),
                    CHUNK * static_cast<int>(sizeof(SequencePair)), MPI_BYTE, window_);
            MPI_Win_flush(p, window_);
            int32_t length = 0;
            while (length < CHUNK && taken_[length].first != NO_PAIR.first) ++length;
            search(taken_.data(), length, pools, settings);
            int done = 0;
            MPI_Testall(static_cast<int>(sending_.size()), sending_.data(), &done, MPI_STATUSES_IGNORE);
            if (done) sending_.clear();
            sent_.resize(sending_.size() + 1);
            sent_.back().resize(MESSAGE_BYTES);
            pack_results(chunk, scratch_, length, sent_.back().data());
            sending_.emplace_back();
            MPI_Isend(sent_.back().data(), static_cast<int>(MESSAGE_BYTES), MPI_BYTE, p, RESULT_TAG, results_,
                      &sending_.back());
        }
    }

    // The results of the chunks the others took.
    for (int32_t received = chunks_here; received < chunks; ++received) {
        MPI_Request request;
        MPI_Irecv(message_.data(), static_cast<int>(MESSAGE_BYTES), MPI_BYTE, MPI_ANY_SOURCE, RESULT_TAG, results_,
                  &request);
        wait_for(request);
        unpack_results(message_.data(), cells, merge);
    }
}
