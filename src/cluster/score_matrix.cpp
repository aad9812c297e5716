/*
 * Allocates the folded pair matrix, fills and updates its cells from best shift searches, and
 * reduces rows to their best entries. Slot pairs turn into cell indices through index_of_pair,
 * while row scans work on plain index ranges that line_span cuts along the 64-byte lines. One pair
 * of scan templates serves both kinds of scan, with EveryCell or LiveCells deciding what a score
 * is seen as. A row's best is only as fresh as its cells: the fill has to precede the first
 * selection, and after a merge the line update, which needs slt already rewritten, has to precede
 * the next.
 */
#include "cluster/score_matrix.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "compare/shift_search.h"
#include "core/fatal.h"
#include "core/greatest_value.h"

// For n = 5 this gives 3 rows, for n = 4 also 3; with even n fold_pair puts no pair into the last
// row.
int32_t score_matrix_rows(int32_t n) { return n > 0 ? n / 2 + 1 : 0; }

int64_t score_matrix_cells(int32_t n) { return int64_t{score_matrix_rows(n)} * (n > 0 ? n : 0); }

void advise_huge_pages(void* memory, int64_t bytes) {
    // The line update and the row-best refresh touch one cell per row, n cells apart:
    // with 4 KB pages nearly every touch misses the TLB. A hint; failure changes nothing.
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // madvise takes only a page-aligned address, so the start is rounded up and the bytes before
    // the first boundary go without the hint.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(memory) + page - 1) / page * page;
    const uintptr_t end = reinterpret_cast<uintptr_t>(memory) + static_cast<uintptr_t>(bytes);
    // A small block may end before its first page boundary; the test keeps the unsigned difference
    // from wrapping round.
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

int64_t score_rows_bytes(int32_t n, int32_t rows) {
    const int64_t cells = n > 0 && rows > 0 ? int64_t{rows} * n : 0;
    // Fifteen cells need (15 + 9) / 10 = 2 lines, and the spare one makes 3. Even a matrix without
    // cells asks for one line.
    return request_bytes((cells + CELLS_PER_LINE - 1) / CELLS_PER_LINE + 1, CELL_LINE_BYTES);
}

ScoreMatrix allocate_score_matrix(int32_t n) { return allocate_score_rows(n, score_matrix_rows(n)); }

ScoreMatrix allocate_score_rows(int32_t n, int32_t rows) {
    ScoreMatrix matrix;
    matrix.n = n;
    matrix.cells = n > 0 && rows > 0 ? int64_t{rows} * n : 0;
    const int64_t bytes = score_rows_bytes(n, rows);
    char* block = static_cast<char*>(allocate_zeroed_or_die(bytes, "scores memory"));
    advise_huge_pages(block, bytes);
    matrix.block = block;
    // The block need not start on a line boundary: if it lies 16 bytes past one, 48 bytes are
    // skipped, which the spare line of score_rows_bytes covers. The unrounded pointer stays in
    // matrix.block because free needs exactly that one.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + CELL_LINE_BYTES - 1) / CELL_LINE_BYTES * CELL_LINE_BYTES;
    matrix.lines = reinterpret_cast<CellLine*>(start);
    return matrix;
}

void release_score_matrix(ScoreMatrix& matrix) {
    std::free(matrix.block);
    // The reset clears the pointers into the freed block, so releasing the same matrix again only
    // frees null.
    matrix = ScoreMatrix{};
}

namespace {

// Comparing two of these vectors gives a lane of all ones or all zeros for each element, and ?:
// then picks lane by lane; the scans below are built on that.
typedef float FourFloats __attribute__((vector_size(16)));
typedef int32_t FourInts __attribute__((vector_size(16)));
typedef uint8_t FourBytes __attribute__((vector_size(4)));

FourFloats four_scores(const float* scores) {
    FourFloats v;
    __builtin_memcpy(&v, scores, sizeof v);
    return v;
}

// The cells from ... to - 1 as a leading part of a line, whole lines, and a trailing part.
struct LineSpan {
    CellSlot lead;       // lead_count cells from lead.at
    int32_t lead_count;
    const CellLine* whole;
    int64_t whole_count;
    int32_t tail_count;  // cells 0 ... tail_count - 1 of the line after the whole ones
};

// Cells 7 to 34 (from 7, to 35, origin 0) split into a lead of 3 cells at place 7, two whole lines
// (10 to 29) and a tail of 5. A range that ends inside its first line, such as 3 to 5, is all lead
// when it starts off a boundary. An empty or reversed range gives three zero counts.
LineSpan line_span(const ScoreMatrix& matrix, int64_t from, int64_t to) {
    LineSpan span{cell_slot(matrix, from), 0, nullptr, 0, 0};
    const int64_t count = to > from ? to - from : 0;
    const int64_t lead = span.lead.at == 0 ? 0 : CELLS_PER_LINE - span.lead.at;
    span.lead_count = static_cast<int32_t>(count < lead ? count : lead);
    // Without a lead the whole lines begin in the very line that holds `from`; with one they begin
    // in the next.
    span.whole = span.lead.line + (span.lead_count > 0 ? 1 : 0);
    span.whole_count = (count - span.lead_count) / CELLS_PER_LINE;
    span.tail_count = static_cast<int32_t>((count - span.lead_count) % CELLS_PER_LINE);
    return span;
}

// How a scan sees the scores of a span: every cell as it stands, or the cells whose
// byte of `live` is 0 (live[k] for the span's cell k) as the sentinel.
struct EveryCell {
    float seen(float score, int64_t) const { return score; }
    FourFloats seen(FourFloats scores, int64_t) const { return scores; }
};
struct LiveCells {
    const uint8_t* live;
    float seen(float score, int64_t k) const { return live[k] != 0 ? score : SENTINEL_SCORE; }
    // Reads the four bytes live[k] to live[k + 3]. The scans call it only for whole lines, so
    // these stay within the span and `live` needs no padding past its last cell.
    FourFloats seen(FourFloats scores, int64_t k) const {
        FourBytes bytes;
        __builtin_memcpy(&bytes, live + k, sizeof bytes);
        // The bytes are widened to 32-bit lanes so that the mask matches the float lanes; any
        // nonzero byte counts as live.
        const FourInts kept = __builtin_convertvector(bytes, FourInts) != 0;
        const FourFloats sentinel = {SENTINEL_SCORE, SENTINEL_SCORE, SENTINEL_SCORE, SENTINEL_SCORE};
        return kept ? scores : sentinel;
    }
};

// The greatest of start and the `count` scores seen from the span's cell k on.
template <typename Cells>
float greatest_seen(const Cells& cells, const float* scores, int32_t count, int64_t k, float start) {
    float greatest = start;
    for (int32_t c = 0; c < count; ++c) {
        const float score = cells.seen(scores[c], k + c);
        // The comparison is false for a NaN score, so the value so far stays.
        greatest = score > greatest ? score : greatest;
    }
    return greatest;
}

// The first c < count whose score, seen as the span's cell k + c, equals M; count when
// none does.
template <typename Cells>
int32_t first_seen(const Cells& cells, const float* scores, int32_t count, int64_t k, float M) {
    for (int32_t c = 0; c < count; ++c) {
        if (cells.seen(scores[c], k + c) == M) return c;
    }
    return count;
}

template <typename Cells>
float greatest_score(const ScoreMatrix& matrix, int64_t from, int64_t to, float start, const Cells& cells) {
    const LineSpan span = line_span(matrix, from, to);
    float greatest = greatest_seen(cells, span.lead.line->score + span.lead.at, span.lead_count, 0, start);
    // Whole lines: the first eight scores in two vectors, the last two in two scalars;
    // a comparison that fails on NaN keeps the accumulator.
    FourFloats low = {greatest, greatest, greatest, greatest};
    // All ten accumulators start from the greatest value of the lead, so lanes that never win, or
    // a span without whole lines, still hand back a valid result.
    FourFloats high = low;
    float ninth = greatest;
    float tenth = greatest;
    int64_t k = span.lead_count;
    for (int64_t line = 0; line < span.whole_count; ++line, k += CELLS_PER_LINE) {
        const float* scores = span.whole[line].score;
        const FourFloats a = cells.seen(four_scores(scores), k);
        const FourFloats b = cells.seen(four_scores(scores + 4), k + 4);
        const float c = cells.seen(scores[8], k + 8);
        const float d = cells.seen(scores[9], k + 9);
        low = a > low ? a : low;
        high = b > high ? b : high;
        ninth = c > ninth ? c : ninth;
        tenth = d > tenth ? d : tenth;
    }
    // Ten running maxima, one for each place in a line, are folded into one before the tail is
    // scanned.
    const float lanes[] = {low[0], low[1], low[2], low[3], high[0], high[1], high[2], high[3], ninth, tenth};
    greatest = greatest_value(lanes, 10, greatest);
    // After the loop k is the span index of the tail's first cell, which keeps live[k] in step
    // with the scores. With a tail count of 0 nothing is read from that line.
    return greatest_seen(cells, span.whole[span.whole_count].score, span.tail_count, k, greatest);
}

template <typename Cells>
int64_t first_scoring(const ScoreMatrix& matrix, int64_t from, int64_t to, float M, const Cells& cells) {
    const LineSpan span = line_span(matrix, from, to);
    const int32_t in_lead = first_seen(cells, span.lead.line->score + span.lead.at, span.lead_count, 0, M);
    // first_seen returns its count for no match, so only a smaller value is a hit.
    if (in_lead < span.lead_count) return from + in_lead;
    int64_t k = span.lead_count;
    for (int64_t line = 0; line < span.whole_count; ++line, k += CELLS_PER_LINE) {
        const float* scores = span.whole[line].score;
        // This only asks whether the line holds a match at all; the rare line that does is walked
        // again by first_seen, which finds the lowest place.
        const FourInts equal = (cells.seen(four_scores(scores), k) == M) | (cells.seen(four_scores(scores + 4), k + 4) == M);
        if ((equal[0] | equal[1] | equal[2] | equal[3]) == 0 && cells.seen(scores[8], k + 8) != M &&
            cells.seen(scores[9], k + 9) != M) {
            continue;
        }
        return from + k + first_seen(cells, scores, CELLS_PER_LINE, k, M);
    }
    // When the tail has no match first_seen gives tail_count, and from + k + tail_count is exactly
    // `to`, the value callers test for.
    return from + k + first_seen(cells, span.whole[span.whole_count].score, span.tail_count, k, M);
}

}  // namespace

float greatest_cell_score(const ScoreMatrix& matrix, int64_t from, int64_t to, float start) {
    return greatest_score(matrix, from, to, start, EveryCell{});
}

int64_t first_cell_scoring(const ScoreMatrix& matrix, int64_t from, int64_t to, float M) {
    return first_scoring(matrix, from, to, M, EveryCell{});
}

float greatest_live_cell_score(const ScoreMatrix& matrix, int64_t from, int64_t to, const uint8_t* live,
                               float start) {
    return greatest_score(matrix, from, to, start, LiveCells{live});
}

// Cells that are not live are seen as the sentinel here too, so a search for M equal to the
// sentinel can stop at one of them; M should be a score known to lie above it.
int64_t first_live_cell_scoring(const ScoreMatrix& matrix, int64_t from, int64_t to, const uint8_t* live,
                                float M) {
    return first_scoring(matrix, from, to, M, LiveCells{live});
}

// Here i and j are a row and a column, not two slots, so nothing is folded. Only the score is
// replaced: the cell's shift and mirrored flag keep their old bits.
void bestscore_wipe_kernel(int32_t i, int32_t j, int32_t n, ScoreMatrix& matrix) {
    if (i < 0 || j < 0 || i > n / 2 || j >= n) return;
    set_cell_score(matrix, cell_index(n, i, j), SENTINEL_SCORE);
}

namespace {

// With n = 5 the pair (1, 3) stays at row 1, column 3, index 8, while (3, 4) folds to row 1,
// column 0, index 5. A row thus holds unfolded pairs right of its diagonal and folded ones left of
// it.
int64_t index_of_pair(int32_t x, int32_t y, int32_t n) {
    const CellPosition cell = fold_pair(x, y, n);
    return cell_index(n, cell.row, cell.col);
}

}  // namespace

void search_into_cell(const SearchPools& pools, ScoreMatrix& matrix, int64_t index,
                      int32_t first, int32_t second, const SearchSettings& settings) {
    write_cell(matrix, index, bestScore(pools, settings, first, second));
}

void bestscore_cube_kernel(int32_t i, int32_t j, int32_t n, const SearchPools& pools,
                           ScoreMatrix& matrix, const SearchSettings& settings) {
    if (i < 0 || i >= n || j >= n || i >= j) return;
    search_into_cell(pools, matrix, index_of_pair(i, j, n), i, j, settings);
}

// Row and column are narrowed to 16 bits, so every column must be at most 65535.
RowBest row_best_of_cell(const ScoreMatrix& matrix, int32_t row, int32_t col) {
    const ScoreEntry cell = read_cell(matrix, cell_index(matrix.n, row, col));
    return RowBest{cell.score, cell.shift, cell.mirrored, static_cast<uint16_t>(row),
                   static_cast<uint16_t>(col)};
}

void bestscore_select_kernel(int32_t i, int32_t n, const ScoreMatrix& matrix, RowBest* rowBest) {
    if (i < 0 || i > n / 2 || n <= 0) return;
    const int64_t row = cell_index(n, i, 0);
    float best = SENTINEL_SCORE;
    int32_t bestcol = 0;
    for (int32_t c = 0; c < n; ++c) {
        // Strictly greater: ties keep the lowest column, and NaN never wins.
        const float score = cell_score(matrix, row + c);
        if (c != i && score > best) {
            best = score;
            bestcol = c;
        }
    }
    // When no score beats the sentinel, column 0 is copied whatever it holds, which in row 0 is
    // the diagonal cell.
    rowBest[i] = row_best_of_cell(matrix, i, bestcol);
}

void select_row_best(int32_t i, int32_t n, const ScoreMatrix& matrix, RowBest* rowBest) {
    if (i < 0 || i > n / 2 || n <= 0) return;
    const int64_t row = cell_index(n, i, 0);
    // The diagonal cell (column i, inside the row only for i < n) is no pair's.
    const int64_t diagonal = row + (i < n ? i : n);
    const int64_t after = row + (i < n ? i + 1 : n);
    const int64_t end = row + n;
    // The inner call scans left of the diagonal and its result is the start value of the scan to
    // the right, so one maximum covers both parts.
    const float best = greatest_cell_score(matrix, after, end, greatest_cell_score(matrix, row, diagonal, SENTINEL_SCORE));
    int64_t bestcol = 0;
    if (best > SENTINEL_SCORE) {
        int64_t cell = first_cell_scoring(matrix, row, diagonal, best);
        // The left part is searched first and returns its end, `diagonal`, for no match. If
        // columns 1 and 5 of row 2 tie, column 1 is therefore taken, as in
        // bestscore_select_kernel.
        if (cell == diagonal) cell = first_cell_scoring(matrix, after, end, best);
        bestcol = cell - row;
    }
    rowBest[i] = row_best_of_cell(matrix, i, static_cast<int32_t>(bestcol));
}

// With n = 5, C = 1, E = 3 and every other slot occupied, a = 0 plans the sentinel for cell 3 and
// a search into cell 1. For a = C the sentinels go to cell 8, the merged pair, and cell 6, the
// diagonal of C; a = E plans nothing. An emptied slot gets two sentinels and no search.
LineUpdate plan_line_update(int32_t a, int32_t n, int32_t C, int32_t E, const int32_t* slt) {
    LineUpdate plan;
    if (a < 0 || a >= n) return plan;
    if (a != E) plan.sentinel_cells[plan.sentinels++] = index_of_pair(a, E, n);
    const int64_t with_cluster = index_of_pair(a, C, n);
    if (a != C && a != E && slt[a] != -1) {
        plan.search_needed = true;
        // The record of the lower slot goes first, the order in which unfold_cell later returns
        // the slots and merge_chosen_pair takes them. slt[C] must already name the new cluster, or
        // the search would compare against the old one.
        plan.pair = {slt[a < C ? a : C], slt[a < C ? C : a]};
        plan.search_cell = with_cluster;
    } else if (a != E) {
        // For a == E this is the merged pair's cell, which a == C also sets: the one
        // write two iterations share is left to a == C.
        plan.sentinel_cells[plan.sentinels++] = with_cluster;
    }
    return plan;
}

void write_sentinels(const LineUpdate& plan, ScoreMatrix& matrix) {
    for (int k = 0; k < plan.sentinels; ++k) set_cell_score(matrix, plan.sentinel_cells[k], SENTINEL_SCORE);
}

// No two values of a write the same cell, which the parallel loop in FullPassRows::update relies
// on.
void bestscore_line_kernel(int32_t a, int32_t n, int32_t C, int32_t E, const int32_t* slt,
                           const SearchPools& pools, ScoreMatrix& matrix,
                           const SearchSettings& settings) {
    const LineUpdate plan = plan_line_update(a, n, C, E, slt);
    write_sentinels(plan, matrix);
    if (plan.search_needed) {
        search_into_cell(pools, matrix, plan.search_cell, plan.pair.first, plan.pair.second, settings);
    }
}

// Must be called once after the last add, since no destructor searches what is still held. A row
// of 299 pairs is searched as 128, 128 and 43, the last batch by this final call.
void CellSearches::flush() {
    if (count_ == 0) return;
    ScoreEntry results[CELLS_PER_SEARCH_CALL];
    bestScores(pools_, settings_, pairs_, count_, results);
    for (int32_t k = 0; k < count_; ++k) write_cell(matrix_, cells_[k], results[k]);
    count_ = 0;
}

// Indices i and j serve both as slots and as Sequence records, which holds only until the first
// merge. The last row, i = n - 1, has no pairs and its flush returns at once.
void bestscore_row_kernel(int32_t i, int32_t n, const SearchPools& pools, ScoreMatrix& matrix,
                          const SearchSettings& settings) {
    if (i < 0 || i >= n) return;
    CellSearches searches(pools, matrix, settings);
    for (int32_t j = i + 1; j < n; ++j) searches.add({i, j}, index_of_pair(i, j, n));
    searches.flush();
}
