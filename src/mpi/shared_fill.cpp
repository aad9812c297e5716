#include "mpi/shared_fill.h"

#include <mpi.h>

#include <array>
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

// The next unit of rows to score, the whole group's: a counter in a window of process 0.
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

    // Packs into `buffer` the cells of row r that `deal` holds, from the whole row that
    // starts at cell `first` of `scored`.
    void pack(const CellDeal& deal, int32_t r, const ScoreMatrix& scored, int64_t first, char* buffer) const {
        std::memcpy(buffer, &r, sizeof r);
        char* at = buffer + sizeof r;
        for (int32_t k = 0; k < columns_; ++k) {
            const int32_t c = deal.column_at(r, k);
            at = put_packed_cell(at, c < deal.n ? read_cell(scored, first + c) : ScoreEntry{SENTINEL_SCORE, 0, 0});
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

// The rows are handed out in units of consecutive rows, scored together block of
// columns by block of columns: the sequences of a block are read once for every row of
// the unit while they are in the core's cache. A row reads the search data of every
// sequence, and each process keeps its own copy of them: 8 processes scoring a row at a
// time wait on memory (8 one-thread runs side by side fill 1.3 times slower than one
// alone on a 32 MiB cache). The units shrink towards the end, so that the last one
// taken holds up the fill's end by a row or so.
constexpr int32_t MOST_ROWS_PER_UNIT = 16;
constexpr int32_t COLUMNS_PER_BLOCK = 64;

// The first row of every unit, and `rows` after the last.
std::vector<int32_t> unit_starts(int32_t rows, int ranks) {
    std::vector<int32_t> starts;
    for (int32_t start = 0; start < rows;) {
        starts.push_back(start);
        const int32_t share = (rows - start) / (4 * ranks);
        start += share < 1 ? 1 : share > MOST_ROWS_PER_UNIT ? MOST_ROWS_PER_UNIT : share;
    }
    starts.push_back(rows);
    return starts;
}

// Scores every pair of rows first ... first + count - 1 into `scored` (row first + i,
// column c at cell i * n + c), on `threads` threads; the diagonal and the cells of no
// pair keep the sentinel.
void score_rows(int32_t first, int32_t count, int32_t n, const SearchPools& pools, ScoreMatrix& scored,
                const SearchSettings& settings, int threads) {
    const int64_t cells = int64_t{count} * n;
    for (int64_t i = 0; i < cells; ++i) write_cell(scored, i, ScoreEntry{SENTINEL_SCORE, 0, 0});
    std::vector<std::array<int32_t, 2>> slots(count);
    for (int32_t i = 0; i < count; ++i) slots_of_row(first + i, n, slots[i].data());
    const int32_t blocks = (n + COLUMNS_PER_BLOCK - 1) / COLUMNS_PER_BLOCK;
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads) if (threads > 1)
    for (int32_t b = 0; b < blocks; ++b) {
        CellSearches searches(pools, scored, settings);
        const int32_t begin = b * COLUMNS_PER_BLOCK;
        const int32_t end = begin + COLUMNS_PER_BLOCK < n ? begin + COLUMNS_PER_BLOCK : n;
        for (int32_t i = 0; i < count; ++i) {
            for (int32_t c = begin; c < end; ++c) {
                SequencePair pair;
                if (filled_pair_of_cell(first + i, c, n, slots[i].data(), pair)) searches.add(pair, int64_t{i} * n + c);
            }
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
    ScoreMatrix scored = allocate_score_rows(n, MOST_ROWS_PER_UNIT);
    const std::vector<int32_t> starts = unit_starts(rows, deal.ranks);
    const int64_t units = static_cast<int64_t>(starts.size()) - 1;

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
            const int64_t unit = counter.take();
            const int32_t first = starts[unit < units ? unit : units];
            if (prints_progress) {
                print_fill_progress(n, progress_step, n * rows_printed / rows, n * int64_t{first} / rows);
                rows_printed = first;
            }
            if (unit >= units) break;
            const int32_t count = starts[unit + 1] - first;
            score_rows(first, count, n, pools, scored, settings, threads);
            for (int32_t i = 0; i < count; ++i) {
                RowSends& sends = sender.free_set();
                for (int p = 0; p < deal.ranks; ++p) {
                    message.pack(deals[p], first + i, scored, int64_t{i} * n, sends.buffers[p].data());
                    if (p == deal.rank) {
                        message.unpack(sends.buffers[p].data(), cells);
                    } else {
                        sender.send(sends, p);
                    }
                }
                ++rows_here;
            }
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
