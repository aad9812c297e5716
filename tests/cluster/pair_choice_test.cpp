#include "cluster/pair_choice.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "cluster/slot_rows.h"

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

bool same_bits(const RowBest& a, const RowBest& b) {
    return std::bit_cast<uint32_t>(a.score) == std::bit_cast<uint32_t>(b.score) &&
           a.shift == b.shift && a.mirrored == b.mirrored && a.row == b.row && a.col == b.col;
}

TEST(ChooseRow, HighestEntryWinsTiesToTheLowerRow) {
    std::vector<RowBest> rows = {{2.0f, 0, 0, 0, 1}, {5.0f, 0, 0, 1, 2}, {NaN, 0, 0, 2, 0},
                                 {5.0f, 0, 0, 3, 1}};
    EXPECT_EQ(choose_row(rows.data(), 4), 1);
    rows[1].score = SENTINEL_SCORE;
    EXPECT_EQ(choose_row(rows.data(), 4), 3);
    for (RowBest& r : rows) r.score = SENTINEL_SCORE;
    rows[2].score = NaN;
    EXPECT_EQ(choose_row(rows.data(), 4), -1);
    EXPECT_EQ(choose_row(rows.data(), 0), -1);
}

// Scores drawn from a handful of values, so that ties within and between rows are
// common, with NaN and scores at and below the sentinel among them.
float random_score(std::mt19937& random) {
    static const float values[] = {1.0f, 2.0f, 2.0f, 3.0f, 3.0f, -0.0f, 0.0f, NaN,
                                   SENTINEL_SCORE, -2e30f, -std::numeric_limits<float>::infinity(),
                                   std::numeric_limits<float>::infinity()};
    return values[std::uniform_int_distribution<int>(0, std::size(values) - 1)(random)];
}

ScoreEntry random_entry(std::mt19937& random) {
    const float score = random_score(random);
    const auto shift = static_cast<int16_t>(std::uniform_int_distribution<int>(-5, 5)(random));
    return ScoreEntry{score, shift, static_cast<uint8_t>(random() % 2)};
}

int64_t index_of_pair(int32_t x, int32_t y, int32_t n) {
    const CellPosition cell = fold_pair(x, y, n);
    return cell_index(n, cell.row, cell.col);
}

// Plays a whole run on two random matrices: the full pass's, where after every merge
// the cells of the merged pair's slots change as the plain line update changes them
// (fresh random results for occupied slots, the sentinel otherwise), and the tool's,
// which gets the same fresh results and nothing else: the cells of the emptied slot get
// random scores instead of the sentinel, which its reads must not see. The tool's
// refresh (every live row absorbs its fresh cells, then the rows of C and E are
// refreshed) must leave the live rows' entries of the full pass bit for bit, so both
// choose the same pair.
void play_run(int32_t n, uint32_t seed) {
    std::mt19937 random(seed);
    ScoreMatrix full_matrix = allocate_score_matrix(n);
    ScoreMatrix tool_matrix = allocate_score_matrix(n);
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            bestscore_wipe_kernel(i, j, n, full_matrix);
            bestscore_wipe_kernel(i, j, n, tool_matrix);
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = i + 1; j < n; ++j) {
            const ScoreEntry entry = random_entry(random);
            write_cell(full_matrix, index_of_pair(i, j, n), entry);
            write_cell(tool_matrix, index_of_pair(i, j, n), entry);
        }
    }
    std::vector<int32_t> occupied(n, 1);
    OccupiedSlots tool_occupied(n);
    const auto row_is_live = [&](int32_t r) {
        int32_t slots[2];
        slots_of_row(r, n, slots);
        return (slots[0] >= 0 && occupied[slots[0]]) || (slots[1] >= 0 && occupied[slots[1]]);
    };
    const int32_t rows = score_matrix_rows(n);
    std::vector<RowBest> cached(rows), full(rows);
    std::vector<ScoreEntry> with_cluster(n);
    select_all_rows(n, tool_matrix, cached.data());
    select_all_rows(n, full_matrix, full.data());
    for (int32_t k = 1; k < n; ++k) {
        for (int32_t r = 0; r < rows; ++r) {
            if (!row_is_live(r)) continue;  // left out of the tool's choice for good
            ASSERT_TRUE(same_bits(cached[r], full[r]))
                << "seed " << seed << " n " << n << " merge " << k << " row " << r;
        }
        int32_t chosen = choose_row(full.data(), rows);
        int32_t C = -1, E = -1;
        if (chosen >= 0) {
            unfold_cell(full[chosen].row, full[chosen].col, n, C, E);
        } else {
            // Nothing left to choose: merge the first two occupied slots anyway, to keep
            // exercising the refresh on rows of nothing but sentinels and NaN.
            C = -1;
            for (int32_t s = 0; s < n; ++s) {
                if (occupied[s] && C < 0) {
                    C = s;
                } else if (occupied[s]) {
                    E = s;
                    break;
                }
            }
        }
        ASSERT_TRUE(occupied[C] && occupied[E] && C < E);
        occupied[E] = 0;
        tool_occupied.empty(E);
        for (int32_t a = 0; a < n; ++a) {
            if (a == E) continue;
            set_cell_score(full_matrix, index_of_pair(a, E, n), SENTINEL_SCORE);
            set_cell_score(tool_matrix, index_of_pair(a, E, n), random_score(random));
            const int64_t index = index_of_pair(a, C, n);
            if (a != C && occupied[a]) {
                with_cluster[a] = random_entry(random);
                write_cell(full_matrix, index, with_cluster[a]);
                write_cell(tool_matrix, index, with_cluster[a]);
            } else {
                set_cell_score(full_matrix, index, SENTINEL_SCORE);
            }
        }
        // The rows refreshed in an order of their own, and C's cells in C's row (those of
        // the slots after C) combined in another, as the chunks of a team would.
        std::vector<int32_t> order(rows), after_cluster;
        for (int32_t r = 0; r < rows; ++r) order[r] = r;
        std::shuffle(order.begin(), order.end(), random);
        RowChoice choice = NO_ROW_CHOSEN;
        for (const int32_t r : order) {
            if (!row_is_live(r) || row_holds_merged_slot(r, n, C, E)) continue;
            int32_t slots[2];
            slots_of_row(r, n, slots);
            FreshCells fresh{{nullptr, nullptr}};
            for (int s = 0; s < 2; ++s) {
                if (slots[s] >= 0 && slots[s] < C && occupied[slots[s]]) fresh.of_slot[s] = &with_cluster[slots[s]];
            }
            absorb_fresh_cells(r, n, C, E, fresh, tool_matrix, tool_occupied, cached.data());
            choice = better_choice(choice, row_choice(cached.data(), r));
        }
        for (int32_t x = C + 1; x < n; ++x) {
            if (occupied[x]) after_cluster.push_back(x);
        }
        std::shuffle(after_cluster.begin(), after_cluster.end(), random);
        RowState cluster_cells{SENTINEL_SCORE, 0};
        for (const int32_t x : after_cluster) {
            cluster_cells = better_state(cluster_cells, cell_state(with_cluster[x].score, fold_pair(x, C, n).col));
        }
        // Every other merge scans C's cells instead.
        const int32_t rowC = row_of_slot(C, n);
        refresh_merged_row(rowC, n, C, E, tool_matrix, tool_occupied, k % 2 == 0 ? &cluster_cells : nullptr,
                           cached.data());
        choice = better_choice(choice, row_choice(cached.data(), rowC));
        const int32_t rowE = row_of_slot(E, n);
        if (rowE != rowC && row_is_live(rowE)) {
            refresh_merged_row(rowE, n, C, E, tool_matrix, tool_occupied, nullptr, cached.data());
            choice = better_choice(choice, row_choice(cached.data(), rowE));
        }
        // The choice among the live rows, made on the way, is the full pass's.
        select_all_rows(n, full_matrix, full.data());
        ASSERT_EQ(choice.row, choose_row(full.data(), rows)) << "seed " << seed << " n " << n << " merge " << k;
    }
    release_score_matrix(full_matrix);
    release_score_matrix(tool_matrix);
}

// Few threads: the passes are tiny here, and a team of the machine's size would spend
// the test waiting for its members on a busy machine.
struct SmallTeam {
    explicit SmallTeam(int threads) : saved(omp_get_max_threads()) { omp_set_num_threads(threads); }
    ~SmallTeam() { omp_set_num_threads(saved); }
    int saved;
};

TEST(RowBestCache, AgreesWithTheFullPassOnRandomRunsWithTies) {
    const SmallTeam team(1);
    const uint32_t base = std::random_device{}();
    std::printf("row-best cache: base seed %u\n", base);
    for (uint32_t trial = 0; trial < 300; ++trial) {
        const uint32_t seed = base + trial;
        const int32_t n = 2 + static_cast<int32_t>(seed % 37);
        play_run(n, seed);
        if (HasFatalFailure()) return;
    }
}

TEST(RowBestCache, AgreesOnFixedSeeds) {
    const SmallTeam team(3);
    for (uint32_t seed : {1u, 2u, 3u, 12345u, 99991u}) {
        for (int32_t n : {2, 3, 4, 5, 8, 31, 64}) {
            play_run(n, seed * 131 + static_cast<uint32_t>(n));
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
