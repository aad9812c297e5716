/*
 * Checks the folded store of pair scores: how two slots find their cell, how a cell keeps score,
 * shift and mirrored flag, and how the wipe, select, cube and line kernels treat those cells.
 * Later tests locate cells through fold_pair and cell_index, so a failure in the layout tests can
 * explain failures further down. Matrix hands a test a wiped matrix and releases it at the end of
 * the scope. Pools fills the global sequence and track memory, which reference and the two
 * searching kernels read, so it must stay alive while they run.
 */
#include "cluster/score_matrix.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "compare/shift_search.h"
#include "compare/shift_search_reference.h"
#include "compare/track_stats.h"
#include "core/defaults.h"
#include "core/state.h"

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

struct Matrix {
    // The loops launch n by n cells although only n / 2 + 1 rows exist, and the kernel ignores the
    // surplus. Only scores are set here; shift and mirrored stay as the allocation left them.
    explicit Matrix(int32_t n) : m(allocate_score_matrix(n)) {
        for (int32_t i = 0; i < n; ++i)
            for (int32_t j = 0; j < n; ++j) bestscore_wipe_kernel(i, j, n, m);
    }
    ~Matrix() { release_score_matrix(m); }
    // Row and column are those of the stored cell, not a pair of slots: a caller that has slots
    // must go through fold_pair first.
    float at(int32_t row, int32_t col) const { return cell_score(m, cell_index(m.n, row, col)); }
    void set(int32_t row, int32_t col, ScoreEntry entry) { write_cell(m, cell_index(m.n, row, col), entry); }
    ScoreMatrix m;
};

struct FoldCase {
    int n;
    std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> pairs;  // slots -> cell
};

// Pairs whose lower slot is below n / 2 keep their place; the others are turned half round to (n -
// 1 - i, n - 1 - j). With n = 5, slots 2 and 4 go to row 5 - 1 - 2 = 2 and column 5 - 1 - 4 = 0.
// Unfolding must give the slots back with the lower one first.
TEST(ScoreMatrixLayout, FoldsEveryPairIntoItsCell) {
    const std::vector<FoldCase> cases = {
        {2, {{{0, 1}, {0, 1}}}},
        {3, {{{0, 1}, {0, 1}}, {{0, 2}, {0, 2}}, {{1, 2}, {1, 0}}}},
        {4, {{{0, 1}, {0, 1}}, {{0, 2}, {0, 2}}, {{0, 3}, {0, 3}}, {{1, 2}, {1, 2}},
             {{1, 3}, {1, 3}}, {{2, 3}, {1, 0}}}},
        {5, {{{0, 1}, {0, 1}}, {{0, 2}, {0, 2}}, {{0, 3}, {0, 3}}, {{0, 4}, {0, 4}},
             {{1, 2}, {1, 2}}, {{1, 3}, {1, 3}}, {{1, 4}, {1, 4}}, {{3, 4}, {1, 0}},
             {{2, 3}, {2, 1}}, {{2, 4}, {2, 0}}}},
    };
    for (const FoldCase& c : cases) {
        for (const auto& [slots, cell] : c.pairs) {
            SCOPED_TRACE(testing::Message() << "n=" << c.n << " pair " << slots.first << ","
                                            << slots.second);
            const CellPosition folded = fold_pair(slots.first, slots.second, c.n);
            EXPECT_EQ(folded.row, cell.first);
            EXPECT_EQ(folded.col, cell.second);
            // The order of the two slots must not matter, so the swapped pair has to land in the
            // same row.
            EXPECT_EQ(fold_pair(slots.second, slots.first, c.n).row, cell.first);
            // No slot is -1, so an unfold that leaves an output unwritten fails the checks below.
            int32_t A = -1, B = -1;
            unfold_cell(static_cast<uint16_t>(cell.first), static_cast<uint16_t>(cell.second), c.n,
                        A, B);
            EXPECT_EQ(A, slots.first);
            EXPECT_EQ(B, slots.second);
        }
    }
}

// Two pairs sharing a cell would overwrite each other's score, and a pair on the diagonal would be
// lost, since the row scan skips that cell. The set of used indices catches the first and the row
// and column comparison the second, for odd and even n alike.
TEST(ScoreMatrixLayout, EveryPairHasACellOfItsOwnOffTheDiagonal) {
    for (int32_t n = 2; n <= 40; ++n) {
        std::set<int64_t> used;
        for (int32_t i = 0; i < n; ++i) {
            for (int32_t j = i + 1; j < n; ++j) {
                const CellPosition cell = fold_pair(i, j, n);
                ASSERT_GE(cell.row, 0);
                ASSERT_LE(cell.row, n / 2);
                ASSERT_GE(cell.col, 0);
                ASSERT_LT(cell.col, n);
                ASSERT_NE(cell.row, cell.col);
                // insert reports false in second when the index is already there, which means an
                // earlier pair took this cell.
                ASSERT_TRUE(used.insert(cell_index(n, cell.row, cell.col)).second) << n;
                int32_t A = -1, B = -1;
                unfold_cell(static_cast<uint16_t>(cell.row), static_cast<uint16_t>(cell.col), n,
                            A, B);
                ASSERT_EQ(A, i);
                ASSERT_EQ(B, j);
            }
        }
        // Even n: row n/2 holds no pair.
        if (n % 2 == 0) {
            // Cells are numbered row by row with n to a row, so dividing the index by n gives the
            // row back.
            for (int64_t index : used) ASSERT_LT(index / n, n / 2);
        }
    }
}

// A matrix has n / 2 + 1 rows of n cells, so n = 5 gives 3 rows and 15 cells. A negative n needs a
// case of its own: -1 / 2 + 1 is 1 in integer arithmetic, yet the expected number of rows is 0.
TEST(ScoreMatrixLayout, SizesAndTheLargestMatrix) {
    EXPECT_EQ(score_matrix_cells(-1), 0);
    EXPECT_EQ(score_matrix_cells(0), 0);
    EXPECT_EQ(score_matrix_cells(1), 1);
    EXPECT_EQ(score_matrix_cells(5), 15);
    EXPECT_EQ(score_matrix_rows(-1), 0);
    EXPECT_EQ(score_matrix_rows(5), 3);
    // The largest cell position still fits a signed 32-bit integer.
    EXPECT_EQ(score_matrix_cells(MAX_SEQUENCES), int64_t{32768} * 65535);
    EXPECT_LE(score_matrix_cells(MAX_SEQUENCES) - 1, int64_t{std::numeric_limits<int32_t>::max()});
}

// Runs only in the child process of EXPECT_EXIT, so the lowered limit cannot starve the other
// tests. The request of over 13 GB cannot fit in 1 GiB of address space, which makes the
// allocation fail whatever memory the machine has.
void allocate_largest_matrix_within_a_gigabyte() {
    const rlimit limit{size_t{1} << 30, size_t{1} << 30};
    setrlimit(RLIMIT_AS, &limit);
    allocate_score_matrix(MAX_SEQUENCES);
}

TEST(ScoreMatrixLayout, FailedAllocationReportsTheBytesRequested) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer cannot run within a limit on the address space";
#endif
    // 2147450880 cells in 214745088 lines of 64 bytes, and one line more for the alignment.
    EXPECT_EXIT(allocate_largest_matrix_within_a_gigabyte(), testing::ExitedWithCode(1), "^Error allocating 13743685696 bytes for scores memory!\n$");
}

TEST(ScoreMatrixCells, KeepEveryShiftFlagAndScoreBitOfTheirOwn) {
    // Cells of a few lines, each written with its own entry, then read back: every shift
    // a search can give with both flags, scores of every kind, and neighbours untouched.
    constexpr int32_t n = 9;  // 45 cells, the last line partly used
    // At ten cells to a line, 45 cells fill four lines and half of a fifth.
    ScoreMatrix m = allocate_score_matrix(n);
    const float scores[] = {1.5f, -0.0f, 0.0f, NaN, SENTINEL_SCORE, -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::denorm_min(), -3.25e7f};
    // The mask picks one of the eight scores, also for a negative shift. Callers add the cell
    // number to the shift, so within one pass the sum moves by two from cell to cell and the
    // mirrored flag is the same throughout. The odd step of 41 in the loop below flips that
    // parity, so successive passes alternate the flag and the half of the scores in use.
    auto entry_of = [&](int64_t cell, int32_t shift) {
        return ScoreEntry{scores[(cell + shift) & 7], static_cast<int16_t>(shift),
                          static_cast<uint8_t>((cell + shift) & 1)};
    };
    for (int32_t shift = -FARTHEST_DISTINCT_SHIFT; shift <= FARTHEST_DISTINCT_SHIFT; shift += 41) {
        // All cells are written before any is read, so a write that spills into a neighbour shows
        // up in the second loop.
        for (int64_t c = 0; c < m.cells; ++c) write_cell(m, c, entry_of(c, shift + static_cast<int32_t>(c)));
        for (int64_t c = 0; c < m.cells; ++c) {
            const ScoreEntry want = entry_of(c, shift + static_cast<int32_t>(c));
            const ScoreEntry got = read_cell(m, c);
            // Compared as bits because NaN is unequal to itself and -0.0 equals 0.0.
            ASSERT_EQ(std::bit_cast<uint32_t>(got.score), std::bit_cast<uint32_t>(want.score)) << c;
            ASSERT_EQ(got.shift, want.shift) << c;
            ASSERT_EQ(got.mirrored, want.mirrored) << c;
            // The whole cell in one 64-byte line.
            ASSERT_EQ(reinterpret_cast<uintptr_t>(cell_slot(m, c).line) % CELL_LINE_BYTES, 0u);
        }
    }
    // Steps of 41 from the negative end need not land on the positive one, so both extremes are
    // tried here with each flag, in the last cell of the partly used line.
    for (const int32_t shift : {-FARTHEST_DISTINCT_SHIFT, FARTHEST_DISTINCT_SHIFT}) {
        for (const uint8_t mirrored : {0, 1}) {
            write_cell(m, 44, ScoreEntry{2.0f, static_cast<int16_t>(shift), mirrored});
            EXPECT_EQ(read_cell(m, 44).shift, shift);
            EXPECT_EQ(read_cell(m, 44).mirrored, mirrored);
        }
    }
    release_score_matrix(m);
}

TEST(ScoreMatrixCells, APartOfTheRowsScansAsTheWholeMatrixDoes) {
    // A process's block of rows starts inside a line of the whole matrix: addressed from
    // its origin, its rows give the whole matrix's row bests, its cells the same entries.
    constexpr int32_t n = 23;  // rows of 23 cells: row 3 starts at cell 69, mid-line
    Matrix whole(n);
    ScoreMatrix part = allocate_score_rows(n, 5);
    // With the origin at cell 69, the part takes the same cell indices as the whole matrix
    // although it stores only rows 3 to 7. It must be set before the first access.
    part.origin = int64_t{3} * n;
    for (int32_t r = 3; r < 8; ++r)
        for (int32_t c = 0; c < n; ++c) bestscore_wipe_kernel(r, c, n, part);
    for (int32_t r = 3; r < 8; ++r) {
        for (int32_t c = 0; c < n; ++c) {
            // The scores repeat every 11 columns, so each row has ties and the two scans must also
            // break them alike. In row 3 the top score 10 stands in columns 0, 11 and 22.
            const ScoreEntry e{static_cast<float>((r * 7 + c * 5) % 11), static_cast<int16_t>(c - r),
                               static_cast<uint8_t>(c % 2)};
            whole.set(r, c, e);
            write_cell(part, cell_index(n, r, c), e);
        }
    }
    for (int32_t r = 3; r < 8; ++r) {
        // Results are stored at the index of the matrix row, not counted from the start of the
        // block, so the arrays need room for all n / 2 + 1 rows.
        RowBest a[n / 2 + 1], b[n / 2 + 1];
        select_row_best(r, n, whole.m, a);
        select_row_best(r, n, part, b);
        EXPECT_EQ(std::bit_cast<uint32_t>(a[r].score), std::bit_cast<uint32_t>(b[r].score)) << r;
        EXPECT_EQ(a[r].col, b[r].col) << r;
        EXPECT_EQ(a[r].shift, b[r].shift) << r;
        EXPECT_EQ(a[r].mirrored, b[r].mirrored) << r;
    }
    release_score_matrix(part);
}

// For n = 5 the launches cover rows and columns -1 to 6, while the matrix has rows 0 to 2. Without
// the bounds check, row 0 and column 5 would address the first cell of row 1, and row -1 would
// fall before the matrix.
TEST(WipeKernel, SetsEveryScoreAndIgnoresCellsOutsideTheMatrix) {
    for (int32_t n : {1, 2, 5, 6}) {
        ScoreMatrix m = allocate_score_matrix(n);
        for (int64_t c = 0; c < m.cells; ++c) write_cell(m, c, ScoreEntry{7.0f, 3, 1});
        // Launched over n rows as the run does, and further still: the guard stops it.
        for (int32_t i = -1; i <= n + 1; ++i)
            for (int32_t j = -1; j <= n + 1; ++j) bestscore_wipe_kernel(i, j, n, m);
        for (int64_t c = 0; c < m.cells; ++c) {
            const ScoreEntry cell = read_cell(m, c);
            EXPECT_EQ(std::bit_cast<uint32_t>(cell.score), 0xF149F2CAu);
            EXPECT_EQ(cell.shift, 3);  // shift and mirrored are left as they are
            EXPECT_EQ(cell.mirrored, 1);
        }
        release_score_matrix(m);
    }
}

struct ScanCase {
    const char* what;
    int n;
    int row;
    std::vector<std::pair<int, float>> scores;  // column -> score; others the sentinel
    int expected_col;
    float expected_score;
};

// The best cell is the highest score above the sentinel, and the lowest column wins a tie. Columns
// are compared as stored, so for n = 4 the folded pair (2,3) in column 0 comes before (1,2) in
// column 2. If nothing beats the sentinel, the cases expect column 0 with the score held there, be
// it NaN or the sentinel.
TEST(SelectKernel, ScansARowWithItsTieRules) {
    const std::vector<ScanCase> cases = {
        {"highest wins", 5, 0, {{1, 1.0f}, {2, 3.0f}, {4, 2.0f}}, 2, 3.0f},
        {"tie keeps the lowest column", 5, 1, {{0, 2.0f}, {3, 2.0f}, {4, 2.0f}}, 0, 2.0f},
        {"n=4: pair (2,3) beats the equal (1,2)", 4, 1, {{0, 5.0f}, {2, 5.0f}}, 0, 5.0f},
        {"diagonal is skipped", 5, 1, {{1, 100.0f}, {2, -4.0f}}, 2, -4.0f},
        {"NaN never wins", 5, 0, {{1, NaN}, {2, -8.0f}, {3, NaN}}, 2, -8.0f},
        {"all NaN: column 0 of the row", 5, 1, {{0, NaN}, {2, NaN}, {3, NaN}, {4, NaN}}, 0, NaN},
        {"all sentinel: column 0", 5, 2, {}, 0, SENTINEL_SCORE},
        {"below the sentinel loses", 3, 0, {{1, -2e30f}, {2, -std::numeric_limits<float>::infinity()}},
         0, SENTINEL_SCORE},
        {"odd middle row is scanned", 3, 1, {{0, -1.0f}}, 0, -1.0f},
        {"even last row holds nothing", 2, 1, {}, 0, SENTINEL_SCORE},
        {"the first zero wins, whatever its sign", 9, 2, {{1, -0.0f}, {5, 0.0f}, {7, -0.0f}}, 1, -0.0f},
        {"a long row's best past the diagonal", 37, 17, {{17, 50.0f}, {3, 2.0f}, {30, 4.0f}, {33, 4.0f}}, 30,
         4.0f},
        {"a long row's best in its last cells", 38, 0, {{1, NaN}, {35, 1.0f}, {37, 1.5f}}, 37, 1.5f},
    };
    // The plain scan and the vectorised one the merge loop runs.
    for (const auto select : {bestscore_select_kernel, select_row_best})
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.what);
        Matrix matrix(c.n);
        for (const auto& [col, score] : c.scores) {
            // The shift differs for every column, so a scan that reports the right score with
            // another cell's shift is caught.
            matrix.set(c.row, col, ScoreEntry{score, static_cast<int16_t>(col - 10), static_cast<uint8_t>(col % 2)});
        }
        // One element more than the matrix has rows: for n = 5 the rows are 0 to 2, and element 3
        // must keep its 77 when the kernel is called for it.
        std::vector<RowBest> rowBest(score_matrix_rows(c.n) + 1,
                                     RowBest{1.0f, 99, 9, 77, 77});
        // Rows past the last one are left alone.
        select(c.n / 2 + 1, c.n, matrix.m, rowBest.data());
        EXPECT_EQ(rowBest[c.n / 2 + 1].row, 77);
        select(c.row, c.n, matrix.m, rowBest.data());
        const RowBest& got = rowBest[c.row];
        EXPECT_EQ(got.row, c.row);
        EXPECT_EQ(got.col, c.expected_col);
        EXPECT_EQ(std::bit_cast<uint32_t>(got.score), std::bit_cast<uint32_t>(c.expected_score));
        const ScoreEntry cell = read_cell(matrix.m, cell_index(c.n, c.row, c.expected_col));
        EXPECT_EQ(got.shift, cell.shift);
        EXPECT_EQ(got.mirrored, cell.mirrored);
    }
}

// Five one-track sequences and one cluster, with their statistics refreshed.
struct Pools {
    // Sequences 0 to 4 are the inputs and the sixth, at position 5, plays the merged cluster. The
    // statistics are refreshed only after a track's values are in, since they are computed from
    // them.
    Pools() {
        reset_state();
        trackcount = 1;
        sequence_mem = static_cast<Sequence*>(std::calloc(10, sizeof(Sequence)));
        track_mem = static_cast<Track*>(std::calloc(10, sizeof(Track)));
        const std::vector<std::vector<float>> values = {
            {1, 2, 3, 4}, {4, 3, 2, 1}, {0, 1, 2}, {5, 5, 1, 0, 2}, {2, 4, 6}, {1, 3, 2, 4}};
        for (const auto& v : values) {
            Sequence& s = sequence_mem[init_sequence()];
            s.ntracks = 1;
            Track& t = track_mem[init_track()];
            for (float x : v) t.trk[t.trk_len++] = x;
            refreshTrackStats(t);
        }
    }
    ~Pools() { reset_state(); }
    SearchPools pools() const { return {sequence_mem, track_mem, nullptr}; }
};

const SearchSettings DEFAULTS{defaults::minCommon, defaults::usemirroring, defaults::normType,
                              defaults::scoreType};

// Takes positions in the sequence memory, not slots. The two differ once a slot holds a cluster,
// as in the line kernel's test.
ScoreEntry reference(int first, int second) {
    ScoreEntry e{};
    bestScore_reference(sequence_mem, track_mem, nullptr, &e, first, second, DEFAULTS.minCommon,
                        DEFAULTS.usemirroring, DEFAULTS.normType, DEFAULTS.scoreType);
    return e;
}

void expect_same(const ScoreEntry& got, const ScoreEntry& want) {
    EXPECT_EQ(std::bit_cast<uint32_t>(got.score), std::bit_cast<uint32_t>(want.score));
    EXPECT_EQ(got.shift, want.shift);
    EXPECT_EQ(got.mirrored, want.mirrored);
}

// The launches again run past both ends and include i >= j, which must neither disturb a pair's
// cell nor fill a diagonal one. Each expected entry is searched with the lower slot first.
TEST(CubeKernel, WritesTheSearchOfSlotsIAndJIntoThePairsCell) {
    Pools p;
    Matrix matrix(5);
    for (int32_t i = -1; i <= 6; ++i)
        for (int32_t j = -1; j <= 6; ++j) bestscore_cube_kernel(i, j, 5, p.pools(), matrix.m, DEFAULTS);
    for (int32_t i = 0; i < 5; ++i) {
        for (int32_t j = i + 1; j < 5; ++j) {
            const CellPosition cell = fold_pair(i, j, 5);
            SCOPED_TRACE(testing::Message() << i << "," << j);
            expect_same(read_cell(matrix.m, cell_index(5, cell.row, cell.col)), reference(i, j));
        }
    }
    // Cells that hold no pair (the diagonal ones) keep the sentinel.
    for (int32_t r = 0; r <= 2; ++r) EXPECT_EQ(matrix.at(r, r), SENTINEL_SCORE);
}

// After a merge the kernel has two duties: to search the kept slot again against every live slot,
// and to put the sentinel in each pair of the emptied slot so that no scan can choose it.
TEST(LineKernel, RestoresTheInvariantAfterAMergeOfSlotsOneAndThree) {
    Pools p;
    // Slots 1 and 3 merged into the cluster at position 5, kept in slot 1.
    for (int k = 0; k < 5; ++k) slt[k] = k;
    // The table maps a slot to its sequence: slot 1 now leads to the cluster and -1 marks slot 3
    // as empty.
    slt[1] = 5;
    slt[3] = -1;
    Matrix matrix(5);
    // A value that is neither the sentinel nor left by a wipe shows which cells the kernel wrote
    // and which it left alone.
    for (int64_t c = 0; c < matrix.m.cells; ++c) set_cell_score(matrix.m, c, 42.0f);
    for (int32_t a = -1; a <= 6; ++a)
        bestscore_line_kernel(a, 5, 1, 3, slt, p.pools(), matrix.m, DEFAULTS);
    auto cell_of = [&](int x, int y) {
        const CellPosition cell = fold_pair(x, y, 5);
        return read_cell(matrix.m, cell_index(5, cell.row, cell.col));
    };
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 3}, {2, 3}, {3, 4}, {1, 3}}) {
        EXPECT_EQ(cell_of(x, y).score, SENTINEL_SCORE) << x << "," << y;
    }
    expect_same(cell_of(0, 1), reference(0, 5));
    // The arguments follow the order of the slots, not of the positions: slot 1 comes before slot
    // 2, so its cluster 5 goes first.
    expect_same(cell_of(1, 2), reference(5, 2));
    expect_same(cell_of(1, 4), reference(5, 4));
    // Pairs with neither slot keep their values.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 2}, {0, 4}, {2, 4}}) {
        EXPECT_EQ(cell_of(x, y).score, 42.0f) << x << "," << y;
    }
    // The diagonal cell of slot 1 gets the sentinel too.
    EXPECT_EQ(matrix.at(1, 1), SENTINEL_SCORE);
}

}  // namespace
