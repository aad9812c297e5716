// The agglomerative clustering run.
#pragma once

#include "core/records.h"

// Runs the whole clustering on the pools filled by the reader. Returns the root
// cluster, or nullptr when fewer than two sequences were given.
Sequence* compute();
