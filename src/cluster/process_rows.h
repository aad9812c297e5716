// The two ways one process holds every row of the score matrix in the merge loop.
#pragma once

#include <cstdint>

#include "cluster/merge_loop.h"
#include "cluster/merge_steps.h"
#include "cluster/score_matrix.h"
#include "cluster/slot_rows.h"
#include "cluster/work_team.h"

// Every row of the matrix and its row best, held by this process; the first row bests
// from the row-best pass.
class WholeMatrixRows : public RowHolder {
public:
    WholeMatrixRows(int32_t n, ScoreMatrix& matrix, RowBest* rowBest)
        : n_(n), matrix_(matrix), rowBest_(rowBest) {}
    void select_all() override;

protected:
    int32_t n_;
    ScoreMatrix& matrix_;
    RowBest* rowBest_;
};

// The plain holder, which the incremental one is checked against: after every merge the
// line update over every slot and the full row-best pass over every row, each a
// parallel loop of its own, and the choice among every row.
class FullPassRows : public WholeMatrixRows {
public:
    using WholeMatrixRows::WholeMatrixRows;
    bool choose(RowBest& best) override;
    void update(const MergedPair& merged, const SearchPools& pools) override;
    void refresh(const MergedPair& merged) override;
};

// The tool's holder: the choice among the live rows, the update of the live rows shared
// with a team of `threads` between short waits when it is worth waking them (or after
// every merge, with share_always), each row's best refreshed from its changed cells as
// soon as they are written and the choice among them made on the way; the refresh step
// brings the rows of C and E up to date and completes the choice. The cells
// of emptied slots are never written again: every read takes them as the sentinel.
class TeamRows : public WholeMatrixRows {
public:
    TeamRows(int32_t n, ScoreMatrix& matrix, RowBest* rowBest, int threads, bool share_always)
        : WholeMatrixRows(n, matrix, rowBest), team_(threads), share_always_(share_always),
          live_(all_live_rows(n)), occupied_(n) {}
    void select_all() override;
    bool choose(RowBest& best) override;
    void update(const MergedPair& merged, const SearchPools& pools) override;
    void refresh(const MergedPair& merged) override;

private:
    WorkTeam team_;
    bool share_always_;
    LiveRows live_;
    OccupiedSlots occupied_;
    UpdateFindings findings_;
    DeferredScans scans_;  // the rows the update left to be scanned whole
    // The choice among the live rows that the last refresh found, for the next choose.
    bool refreshed_ = false;
    RowChoice refreshed_choice_ = NO_ROW_CHOSEN;
    MergeUpdate last_update_{};  // the update that the refresh completes
};
