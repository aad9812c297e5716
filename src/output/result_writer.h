// The result document on standard output: the settings in force, then every Sequence of
// the pool with its tracks, on one line with no final newline.
#pragma once

#include "core/records.h"
#include "output/json_emit.h"

// The floating-point numbers ("cuts", "minCommon", "distance", the values and the
// weights) in the given format; every other byte is the same in both.

// The whole document.
void output_json(NumberFormat format = NumberFormat::six_decimals);
// One sequence object, with its tracks found by the layout rule.
void sequence_to_json(const Sequence& sequence, NumberFormat format = NumberFormat::six_decimals);
// One track object; its weight list has as many entries as its value list.
void track_to_json(const Track& track, NumberFormat format = NumberFormat::six_decimals);
