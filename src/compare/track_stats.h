// The five statistics of a track's values. Single precision, sums in increasing
// position order from 0, each step rounded: the similarity measures read these bits.
#pragma once

#include "core/records.h"

float getTrackMax(const Track& track);        // largest absolute value, 0 when empty
float getTrackMin(const Track& track);        // smallest value by sign
float getTrackSum(const Track& track);
float getTrackAvg(const Track& track);        // 0 when empty
float getTrackDeviation(const Track& track);  // sample standard deviation, 0 for n < 2

// Recomputes max, min, avg, sum and deviation, in that order, from the current values.
void refreshTrackStats(Track& track);
