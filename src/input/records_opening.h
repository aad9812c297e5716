// Sequence and Track records taken as their objects open, and the checks that keep
// every sequence at exactly trackcount tracks (the layout rule) and the pools in bounds.
#pragma once

#include <cstdint>

// An object opens at level 2: a new Sequence and its slot.
void open_sequence();
// An object opens at level 4: a new Track of the current Sequence.
void open_track();
// The object that opened at level 2 closes.
void close_sequence();
// Ends the run: the sequence at `position` has fewer tracks than trackcount.
[[noreturn]] void fail_fewer_tracks(int32_t position, int32_t tracks);
// The top-level value closes.
void close_document();
