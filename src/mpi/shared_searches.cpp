#include "mpi/shared_searches.h"

#include <cstring>
#include <iterator>

#include "cluster/slot_rows.h"
#include "core/state.h"
#include "mpi/packed_cell.h"
#include "mpi/waiting.h"

namespace {

// Searches per chunk: some tens of microseconds at length 200, against about a
// microsecond to take a chunk. The last chunks of a list are smaller (2, 2, 4, 4, 8, 8
// from the end), so that the processes run out of searches within a few of each other.
constexpr int32_t CHUNK = 16;
constexpr int32_t TAIL_CHUNKS[] = {2, 2, 4, 4, 8, 8};  // from the end

constexpr int32_t TAIL = static_cast<int32_t>(std::size(TAIL_CHUNKS));
constexpr int32_t TAIL_SEARCHES = [] {
    int32_t searches = 0;
    for (const int32_t size : TAIL_CHUNKS) searches += size;
    return searches;
}();
constexpr int RESULT_TAG = 0;

// The searches of the last `chunks` chunks of a list.
int32_t searches_of_last(int32_t chunks) {
    if (chunks >= TAIL) return TAIL_SEARCHES + (chunks - TAIL) * CHUNK;
    int32_t searches = 0;
    for (int32_t k = 0; k < chunks; ++k) searches += TAIL_CHUNKS[k];
    return searches;
}

// The number of chunks of a list of `count` searches; the first may be partial.
int32_t chunks_of(int32_t count) {
    if (count > TAIL_SEARCHES) return TAIL + (count - TAIL_SEARCHES + CHUNK - 1) / CHUNK;
    int32_t chunks = 0;
    while (searches_of_last(chunks) < count) ++chunks;
    return chunks;
}

// The searches begin ... end - 1 of chunk `chunk` of a list of `count`.
void chunk_range(int32_t count, int32_t chunk, int32_t& begin, int32_t& end) {
    const int32_t from_end = chunks_of(count) - 1 - chunk;
    end = count - searches_of_last(from_end);
    begin = count - searches_of_last(from_end + 1);
    if (begin < 0) begin = 0;
}

int64_t word_of(int32_t count, int32_t next) { return int64_t{count} << 32 | next; }

// A result as sent to its cell's holder: where the holder stores the cell, then the
// cell's score and its packed shift and flag. A message is a count, then the results.
constexpr size_t RESULT_BYTES = sizeof(int64_t) + PACKED_CELL_BYTES;

size_t most_message_bytes(int32_t n) { return sizeof(int32_t) + (size_t(n > 0 ? n : 0) + CHUNK) * RESULT_BYTES; }

}  // namespace

SharedSearches::SharedSearches(int32_t n)
    : taken_(CHUNK), message_(most_message_bytes(n)) {
    MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
    MPI_Comm_size(MPI_COMM_WORLD, &ranks_);
    const MPI_Aint bytes = sizeof(int64_t) + (MPI_Aint{n > 0 ? n : 0} + CHUNK) * sizeof(ListedSearch);
    void* memory = nullptr;
    MPI_Win_allocate(bytes, 1, MPI_INFO_NULL, MPI_COMM_WORLD, &memory, &window_);
    word_ = static_cast<int64_t*>(memory);
    listed_ = reinterpret_cast<ListedSearch*>(static_cast<char*>(memory) + sizeof(int64_t));
    MPI_Comm_dup(MPI_COMM_WORLD, &results_);
    scratch_ = allocate_score_rows(CHUNK, 1);
    outgoing_.resize(ranks_);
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

int32_t SharedSearches::list_searches(const RankCells& cells, const MergeCells& merge) {
    const CellDeal& deal = cells.deal;
    const int32_t n = deal.n;
    int32_t count = 0;
    cluster_second_.clear();
    for (const int32_t a : cells.liveSlots[rank_]) {
        if (a == merge.C) continue;
        const LineUpdate plan = plan_line_update(a, n, merge.C, merge.E, slt);
        if (!plan.search_needed) continue;
        const int32_t row = static_cast<int32_t>(plan.search_cell / n);
        const int32_t col = static_cast<int32_t>(plan.search_cell % n);
        const ListedSearch search{plan.pair, int64_t{row} * deal.columns + col / ranks_, (row + col) % ranks_, 0};
        if (plan.pair.first == slt[merge.C]) {
            listed_[count++] = search;
        } else {
            cluster_second_.push_back(search);
        }
    }
    for (const ListedSearch& search : cluster_second_) listed_[count++] = search;
    return count;
}

bool SharedSearches::take_chunk(int p, int32_t& begin, int32_t& end) {
    const int64_t one = 1;
    int64_t word = 0;
    MPI_Fetch_and_op(&one, &word, MPI_INT64_T, p, 0, MPI_SUM, window_);
    MPI_Win_flush(p, window_);
    const int32_t count = static_cast<int32_t>(word >> 32);
    const int32_t next = static_cast<int32_t>(word & 0xFFFFFFFF);
    if (next >= chunks_of(count)) return false;
    chunk_range(count, next, begin, end);
    return true;
}

void SharedSearches::search_and_deliver(const ListedSearch* searches, int32_t count, RankCells& cells,
                                        const SearchPools& pools, const SearchSettings& settings) {
    {
        CellSearches batch(pools, scratch_, settings);
        for (int32_t i = 0; i < count; ++i) batch.add(searches[i].pair, i);
        batch.flush();
    }
    for (int32_t i = 0; i < count; ++i) {
        const ScoreEntry entry = read_cell(scratch_, i);
        const int holder = searches[i].holder;
        if (holder == rank_) {
            write_cell(cells.stored, searches[i].stored, entry);
            ++written_;
            continue;
        }
        std::vector<char>& out = outgoing_[holder];
        if (out.empty()) out.resize(sizeof(int32_t), 0);
        const size_t at = out.size();
        out.resize(at + RESULT_BYTES);
        std::memcpy(out.data() + at, &searches[i].stored, sizeof(int64_t));
        put_packed_cell(out.data() + at + sizeof(int64_t), entry);
    }
}

void SharedSearches::send_outgoing() {
    int done = 0;
    MPI_Testall(static_cast<int>(sending_.size()), sending_.data(), &done, MPI_STATUSES_IGNORE);
    if (done) {
        sending_.clear();
        sent_.clear();
    }
    for (int p = 0; p < ranks_; ++p) {
        std::vector<char>& out = outgoing_[p];
        if (out.empty()) continue;
        const int32_t results = static_cast<int32_t>((out.size() - sizeof(int32_t)) / RESULT_BYTES);
        std::memcpy(out.data(), &results, sizeof results);
        sent_.emplace_back();
        sent_.back().swap(out);
        sending_.emplace_back();
        MPI_Isend(sent_.back().data(), static_cast<int>(sent_.back().size()), MPI_BYTE, p, RESULT_TAG, results_,
                  &sending_.back());
    }
}

void SharedSearches::receive(RankCells& cells) {
    MPI_Request request;
    MPI_Irecv(message_.data(), static_cast<int>(message_.size()), MPI_BYTE, MPI_ANY_SOURCE, RESULT_TAG, results_,
              &request);
    wait_for(request);
    int32_t results = 0;
    std::memcpy(&results, message_.data(), sizeof results);
    const char* at = message_.data() + sizeof results;
    for (int32_t i = 0; i < results; ++i, at += RESULT_BYTES) {
        int64_t stored = 0;
        std::memcpy(&stored, at, sizeof stored);
        ScoreEntry entry;
        take_packed_cell(at + sizeof stored, entry);
        write_cell(cells.stored, stored, entry);
    }
    written_ += results;
}

void SharedSearches::run(RankCells& cells, const MergeCells& merge, const SearchPools& pools,
                         const SearchSettings& settings) {
    written_ = 0;
    const int32_t count = list_searches(cells, merge);
    MPI_Win_sync(window_);
    const int64_t published = word_of(count, 0);
    int64_t previous = 0;
    MPI_Fetch_and_op(&published, &previous, MPI_INT64_T, rank_, 0, MPI_REPLACE, window_);
    MPI_Win_flush(rank_, window_);

    // Own chunks first; their results go to the holders once the list is done.
    for (int32_t begin, end; take_chunk(rank_, begin, end);) {
        search_and_deliver(listed_ + begin, end - begin, cells, pools, settings);
    }
    send_outgoing();

    // Then the others' chunks, each chunk's results sent at once.
    for (int step = 1; step < ranks_; ++step) {
        const int p = (rank_ + step) % ranks_;
        for (int32_t begin, end; take_chunk(p, begin, end);) {
            const int bytes = (end - begin) * static_cast<int>(sizeof(ListedSearch));
            MPI_Get(taken_.data(), bytes, MPI_BYTE, p, sizeof(int64_t) + MPI_Aint{begin} * sizeof(ListedSearch), bytes,
                    MPI_BYTE, window_);
            MPI_Win_flush(p, window_);
            search_and_deliver(taken_.data(), end - begin, cells, pools, settings);
            send_outgoing();
        }
    }

    // The results of the other searches of the cells held here.
    const int32_t expected = static_cast<int32_t>(merge.searches.size());
    while (written_ < expected) receive(cells);
}
