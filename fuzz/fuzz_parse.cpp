// The JSON parser and the input document reader on arbitrary bytes.
//
// Every input is first parsed with a callback that checks what each event promises;
// then, unless its counts would ask for large pools, it is read by the reader as the
// tool reads standard input, its fatal errors included.
#include <cstddef>
#include <cstdint>

#include "harness.h"
#include "input/parse_json.h"

namespace {

// Pools of at most 2*64 Sequence and 2*64*64 Track records (68 MB) keep each run quick.
// A sequencecount above 65535 is refused before any allocation, so it is read too.
constexpr int64_t MAX_POOL_SEQUENCES = 64;
constexpr int64_t MAX_POOL_TRACKS = 64;

bool pools_stay_small(const DocumentSize& size) {
    const bool sequences_small = size.largest_sequencecount <= MAX_POOL_SEQUENCES ||
                                 size.largest_sequencecount > 65535;
    return sequences_small && size.largest_trackcount <= MAX_POOL_TRACKS;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    harness_init();
    const DocumentSize measured = measure_document(data, size);
    if (!pools_stay_small(measured)) return 0;
    try {
        feed_document(parse_json, data, size);
    } catch (const RunEnded&) {
        // A reader error: the tool would have ended here with status 1.
    }
    reset_between_runs();
    return 0;
}
