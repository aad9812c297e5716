/*
 * Takes a record from its pool when an object opens and makes it the target of the keys that
 * follow. Upper limits are checked on opening, before a record is taken, and lower limits on
 * closing, so a sequence that passes both holds exactly trackcount tracks.
 */
#include "input/records_opening.h"

#include "core/fatal.h"
#include "core/state.h"
#include "input/reader_state.h"

void open_sequence() {
    if (sequence_mem == nullptr) fatal("Error: sequence object before \"sequencecount\"\n");
    if (sequence_mem_offset >= sequencecount) {
        fatal("Error: more sequences than sequencecount (%d)\n", sequencecount);
    }
    const int32_t position = init_sequence();
    // slt receives the pool position, in document order.
    slt[slt_len++] = position;
    s_current_sequence = &sequence_mem[position];
}

void open_track() {
    if (s_current_sequence == nullptr) fatal("Error: track object before any sequence object\n");
    if (track_mem == nullptr) fatal("Error: track object before \"trackcount\"\n");
    if (s_current_sequence->ntracks >= trackcount) {
        fatal("Error: sequence %d has more tracks than trackcount (%d)\n",
              s_current_sequence->index, trackcount);
    }
    s_current_track = &track_mem[init_track()];
    s_current_sequence->ntracks += 1;
}

// With trackcount 2, a third track object already fails in open_track, and a sequence closing with
// one track fails here.
void close_sequence() {
    if (s_current_sequence != nullptr && s_current_sequence->ntracks < trackcount) {
        fail_fewer_tracks(s_current_sequence->index, s_current_sequence->ntracks);
    }
}

void fail_fewer_tracks(int32_t position, int32_t tracks) {
    fatal("Error: sequence %d has fewer tracks (%d) than trackcount (%d)\n", position, tracks,
          trackcount);
}

void close_document() {
    if (slt_len < sequencecount) {
        fatal("Error: the document has fewer sequences (%d) than sequencecount (%d)\n", slt_len,
              sequencecount);
    }
}
