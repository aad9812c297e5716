// Sequence and Track records taken as their objects open, and the checks that keep
// every sequence at exactly trackcount tracks (the layout rule) and the pools in bounds.
#pragma once

// An object opens at level 2: a new Sequence and its slot.
void open_sequence();
// An object opens at level 4: a new Track of the current Sequence.
void open_track();
// The object that opened at level 2 closes.
void close_sequence();
// The top-level value closes.
void close_document();
