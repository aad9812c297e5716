// The clustering run spread over the processes of the group: each holds a share of
// every row of the score matrix (cell_deal.h), and all make every merge, so that the pools, the result and the
// messages are those of the single-process run.
#pragma once

#include "core/records.h"

// As compute(): the root cluster, or nullptr for fewer than two sequences. Called by
// every process of the group.
Sequence* compute_distributed();
