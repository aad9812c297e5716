#include "input/counts.h"

#include "core/fatal.h"
#include "core/state.h"
#include "input/reader_state.h"
#include "input/records_opening.h"

void read_sequencecount(int32_t count) {
    // A second pool would lose the records already taken from the first.
    if (sequence_mem != nullptr) fatal("Error: \"sequencecount\" given twice\n");
    sequencecount = count;
    if (sequencecount > MAX_SEQUENCES) {
        fatal("Error: sequencecount (%d) exceeds MAX_SEQUENCES (%d)\n", sequencecount,
              MAX_SEQUENCES);
    }
    // The Track pool may already exist, sized by the command-line count.
    if (track_mem != nullptr && sequencecount > s_track_pool_sequences) {
        fatal("Error: sequencecount (%d) exceeds the count (%d) that sized the track memory\n",
              sequencecount, s_track_pool_sequences);
    }
    sequence_mem = static_cast<Sequence*>(allocate_zeroed_or_die(
        request_bytes(2 * int64_t{sequencecount}, sizeof(Sequence)), "sequence memory"));
}

void read_trackcount(int32_t count) {
    if (track_mem != nullptr) fatal("Error: \"trackcount\" given twice\n");
    trackcount = count;
    if (sequencecount == -1) fatal("Error: Need sequencecount value before trackcount!\n");
    track_mem = static_cast<Track*>(allocate_zeroed_or_die(
        request_bytes(2 * int64_t{sequencecount} * trackcount, sizeof(Track)), "track memory"));
    s_track_pool_sequences = sequencecount;
    // Sequences read so far had no Track pool, so they hold no tracks.
    if (sequence_mem_offset > 0 && trackcount > 0) fail_fewer_tracks(0, 0);
}
