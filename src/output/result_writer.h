// The result document on standard output: the settings in force, then every Sequence of
// the pool with its tracks, on one line with no final newline.
#pragma once

#include "core/records.h"

// The whole document.
void output_json();
// One sequence object, with its tracks found by the layout rule.
void sequence_to_json(const Sequence& sequence);
// One track object; its weight list has as many entries as its value list.
void track_to_json(const Track& track);
