#include "mpi/shared_fill.h"

#include <mpi.h>

#include <cstring>
#include <vector>

#include "cluster/run_steps.h"
#include "cluster/slot_rows.h"
#include "cluster/team_size.h"
#include "core/state.h"
#include "mpi/packed_cell.h"
#include "mpi/waiting.h"

namespace {

constexpr int ROW_TAG = 0;

// The next row to score, the whole group's: a counter in a window of process 0.
class RowCounter {
public:
    RowCounter() {
        int rank = 0;
        MPI_Comm_rank(MPI_COMM_WORLD, &rank);
        const MPI_Aint bytes = rank == 0 ? sizeof(int64_t) : 0;
        MPI_Win_allocate(bytes, sizeof(int64_t), MPI_INFO_NULL, MPI_COMM_WORLD, &value_, &window_);
        MPI_Win_lock_all(MPI_MODE_NOCHECK, window_);
        if (rank == 0) {
            *value_ = 0;
            MPI_Win_sync(window_);
        }
        // No process takes a row before the counter starts at 0.
        wait_at_barrier();
    }
    RowCounter(const RowCounter&) = delete;
    RowCounter& operator=(const RowCounter&) = delete;
    // Called by every process at once, after the last row: freeing the window waits for
    // all of them.
    ~RowCounter() {
        MPI_Win_unlock_all(window_);
        MPI_Win_free(&window_);
    }
    int64_t take() {
        const int64_t one = 1;
        int64_t taken = 0;
        MPI_Fetch_and_op(&one, &taken, MPI_INT64_T, 0, 0, MPI_SUM, window_);
        MPI_Win_flush(0, window_);
        return taken;
    }

private:
    int64_t* value_ = nullptr;
    MPI_Win window_ = MPI_WIN_NULL;
};

// The cells of one row that one process holds, as a message: the row, then the
// stored cells in the order they are stored.
class RowMessage {
public:
    explicit RowMessage(int32_t columns) : columns_(columns), bytes_(sizeof(int32_t) + columns * PACKED_CELL_BYTES) {}
    size_t bytes() const { return bytes_; }

    // Packs into `buffer` the cells of row r that `deal` holds, from the whole row `scored`.
    void pack(const CellDeal& deal, int32_t r, const ScoreMatrix& scored, char* buffer) const {
        std::memcpy(buffer, &r, sizeof r);
        char* at = buffer + sizeof r;
        for (int32_t k = 0; k < columns_; ++k) {
            const int32_t c = deal.column_at(r, k);
            at = put_packed_cell(at, c < deal.n ? read_cell(scored, c) : ScoreEntry{SENTINEL_SCORE, 0, 0});
        }
    }

    // Writes the cells of the message into the cells held here.
    void unpack(const char* buffer, RankCells& cells) const {
        int32_t r = 0;
        std::memcpy(&r, buffer, sizeof r);
        const char* at = buffer + sizeof r;
        const int64_t start = int64_t{r} * cells.deal.columns;
        for (int32_t k = 0; k < columns_; ++k) {
            ScoreEntry entry;
            at = take_packed_cell(at, entry);
            write_cell(cells.stored, start + k, entry);
        }
    }

private:
    int32_t columns_;
    size_t bytes_;
};

// The messages of one row to the other processes, kept until they are sent.
struct RowSends {
    std::vector<std::vector<char>> buffers;
    std::vector<MPI_Request> requests;
};

class RowSender {
public:
    RowSender(MPI_Comm comm, int ranks, size_t bytes) : comm_(comm), ranks_(ranks), bytes_(bytes) {}
    // A set of buffers whose messages have gone: a new one while every set is in flight.
    RowSends& free_set() {
        for (RowSends& set : sets_) {
            int done = 0;
            MPI_Testall(static_cast<int>(set.requests.size()), set.requests.data(), &done, MPI_STATUSES_IGNORE);
            if (done) {
                set.requests.clear();
                return set;
            }
        }
        sets_.emplace_back();
        sets_.back().buffers.assign(ranks_, std::vector<char>(bytes_));
        return sets_.back();
    }
    void send(RowSends& set, int to) {
        set.requests.emplace_back();
        MPI_Isend(set.buffers[to].data(), static_cast<int>(bytes_), MPI_BYTE, to, ROW_TAG, comm_, &set.requests.back());
    }
    void wait_until_sent() {
        for (RowSends& set : sets_) wait_for_all(set.requests.data(), static_cast<int>(set.requests.size()));
    }

private:
    MPI_Comm comm_;
    int ranks_;
    size_t bytes_;
    std::vector<RowSends> sets_;
};

// Scores every pair of row r into `scored` (column c at index c), on `threads` threads;
// the diagonal and the cells of no pair keep the sentinel.
void score_row(int32_t r, int32_t n, const SearchPools& pools, ScoreMatrix& scored, const SearchSettings& settings,
               int threads) {
    for (int32_t c = 0; c < n; ++c) write_cell(scored, c, ScoreEntry{SENTINEL_SCORE, 0, 0});
    int32_t slots[2];
    slots_of_row(r, n, slots);
    constexpr int32_t BLOCK = 64;
    const int32_t blocks = (n + BLOCK - 1) / BLOCK;
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads) if (threads > 1)
    for (int32_t b = 0; b < blocks; ++b) {
        CellSearches searches(pools, scored, settings);
        const int32_t end = b * BLOCK + BLOCK < n ? b * BLOCK + BLOCK : n;
        for (int32_t c = b * BLOCK; c < end; ++c) {
            SequencePair pair;
            if (filled_pair_of_cell(r, c, n, slots, pair)) searches.add(pair, c);
        }
        searches.flush();
    }
}

}  // namespace

void fill_rows_on_demand(RankCells& cells, const SearchPools& pools, int32_t progress_step, bool prints_progress) {
    const CellDeal& deal = cells.deal;
    const int32_t n = deal.n;
    const int32_t rows = cells.rows;
    if (rows <= 0) return;  // no pair, every process alike
    const SearchSettings settings = current_settings();
    const int threads = threads_for_work(pair_searches_nanoseconds(0.5 * n * (n - 1.0) / deal.ranks));
    ScoreMatrix scored = allocate_score_rows(n, 1);

    MPI_Comm comm = MPI_COMM_NULL;
    MPI_Comm_dup(MPI_COMM_WORLD, &comm);
    const RowMessage message(deal.columns);
    std::vector<CellDeal> deals;
    for (int p = 0; p < deal.ranks; ++p) deals.push_back(deal_cells(n, p, deal.ranks));
    std::vector<char> received(message.bytes());
    RowSender sender(comm, deal.ranks, message.bytes());
    int32_t rows_here = 0;
    int32_t rows_received = 0;
    const auto receive_arrived = [&] {
        for (;;) {
            int arrived = 0;
            MPI_Iprobe(MPI_ANY_SOURCE, ROW_TAG, comm, &arrived, MPI_STATUS_IGNORE);
            if (!arrived) return;
            MPI_Recv(received.data(), static_cast<int>(received.size()), MPI_BYTE, MPI_ANY_SOURCE, ROW_TAG, comm,
                     MPI_STATUS_IGNORE);
            message.unpack(received.data(), cells);
            ++rows_received;
        }
    };

    {
        RowCounter counter;
        int64_t rows_printed = 0;
        for (;;) {
            const int64_t r = counter.take();
            if (prints_progress) {
                const int64_t handed = r < rows ? r : rows;
                print_fill_progress(n, progress_step, n * rows_printed / rows, n * handed / rows);
                rows_printed = handed;
            }
            if (r >= rows) break;
            const int32_t row = static_cast<int32_t>(r);
            score_row(row, n, pools, scored, settings, threads);
            RowSends& sends = sender.free_set();
            for (int p = 0; p < deal.ranks; ++p) {
                message.pack(deals[p], row, scored, sends.buffers[p].data());
                if (p == deal.rank) {
                    message.unpack(sends.buffers[p].data(), cells);
                } else {
                    sender.send(sends, p);
                }
            }
            ++rows_here;
            receive_arrived();
        }
        if (prints_progress) print_fill_progress(n, progress_step, n * rows_printed / rows, n);
        // The rows the others scored, as they come.
        while (rows_received < rows - rows_here) {
            MPI_Request request;
            MPI_Irecv(received.data(), static_cast<int>(received.size()), MPI_BYTE, MPI_ANY_SOURCE, ROW_TAG, comm,
                      &request);
            wait_for(request);
            message.unpack(received.data(), cells);
            ++rows_received;
        }
        sender.wait_until_sent();
        wait_at_barrier();
    }
    MPI_Comm_free(&comm);
    release_score_matrix(scored);
}
