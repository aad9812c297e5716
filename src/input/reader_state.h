// What the input document reader keeps between the parser's events: the nesting
// level, the last key, and the records being filled. No tree of the document is kept.
#pragma once

#include <cstdint>

#include "core/records.h"

constexpr int KEY_BYTES = 64;

extern int64_t s_Level;                 // nesting level; 0 outside the document
extern char s_Key[KEY_BYTES];           // last key, cut to 64 bytes, unterminated when full
extern Sequence* s_current_sequence;    // target of sequence keys; null before the first
extern Track* s_current_track;          // target of track keys and values; null before the first
// Sequence count in force when the "trackcount" key sized the Track pool.
extern int32_t s_track_pool_sequences;

// Puts the reader back to its state before a document (for harnesses that read many).
void reset_reader_state();
