#pragma once

struct IntervalSums;
struct PreparedTrack;

// A pair's approximations and error bounds at the shifts first ... first + count - 1,
// one shift at a time: what FilterSteps::add_pair forms, with the same arguments.
void add_pair_per_shift(const PreparedTrack& x, const PreparedTrack& y, const double* c, int size, int first,
                        int count, int style, float D, bool first_pair, IntervalSums& sums);
