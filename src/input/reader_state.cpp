/*
 * Holds the reader's place in the document between parser events, and the reset that clears it.
 */
#include "input/reader_state.h"

#include <cstring>

#include "core/run_state.h"

int64_t s_Level = 0;
char s_Key[KEY_BYTES] = {};
Sequence* s_current_sequence = nullptr;
Track* s_current_track = nullptr;
int32_t s_track_pool_sequences = 0;

void reset_reader_state() {
    s_Level = 0;
    std::memset(s_Key, 0, sizeof s_Key);
    s_current_sequence = nullptr;
    s_current_track = nullptr;
    s_track_pool_sequences = 0;
}

namespace {
// Initialising this constant is what registers the reset, before any explicit call.
[[maybe_unused]] const bool registered =
    register_run_state("input/reader_state: the reader's place", reset_reader_state);
}  // namespace
