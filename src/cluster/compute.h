// The agglomerative clustering run.
#pragma once

#include "core/records.h"

// Runs the whole clustering on the pools filled by the reader. Returns the root
// cluster, or nullptr when fewer than two sequences were given.
Sequence* compute();

// How the merge loop finds the best row after each merge: by refreshing the cached row
// bests from the cells the merge changed (the default), or by the plain full pass over
// every row that the refresh is checked against. Both choose the same pair. Set it
// before compute() runs.
enum class RowBestMode { refresh, full_pass };
RowBestMode row_best_mode();
void set_row_best_mode(RowBestMode mode);
