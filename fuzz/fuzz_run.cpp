// A whole run of the tool on small documents: reading, clustering, the result document.
//
// Documents beyond a few dozen sequences, tracks and values are skipped so that every
// run is fast. A run that completes must have written one valid JSON document (after
// the reader's "null" lines), whatever values the document held.
#include <omp.h>
#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cluster/compute.h"
#include "core/stdout_buffer.h"
#include "harness.h"
#include "input/parse_json.h"
#include "output/result_writer.h"

namespace {

constexpr int64_t MAX_SEQUENCES_RUN = 24;
constexpr int64_t MAX_TRACKS_RUN = 4;
constexpr int64_t MAX_OBJECTS_RUN = 80;
constexpr int64_t MAX_NUMBERS_RUN = 600;

bool run_stays_small(const DocumentSize& size) {
    const bool sequences_small = size.largest_sequencecount <= MAX_SEQUENCES_RUN ||
                                 size.largest_sequencecount > 65535;
    return size.complete && sequences_small && size.largest_trackcount <= MAX_TRACKS_RUN &&
           size.objects <= MAX_OBJECTS_RUN && size.numbers <= MAX_NUMBERS_RUN;
}

// The clustering run releases its matrix and arrays before it returns, but not when a
// fatal error ends it: in the tool the process ends there. Those blocks are not leaks.
struct LeakCheckPaused {
    LeakCheckPaused() { __lsan_disable(); }
    ~LeakCheckPaused() { __lsan_enable(); }
};

int ignore_event(void*, int, const JsonValue*) { return 1; }

void check_result_document() {
    size_t length = 0;
    const char* output = run_output(&length);
    size_t start = 0;
    while (length - start >= 5 && std::string_view(output + start, 5) == "null\n") start += 5;
    const auto* document = reinterpret_cast<const uint8_t*>(output + start);
    if (!feed_document(ignore_event, document, length - start)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    harness_init();
    // One thread: the runs stay fast and reproducible.
    omp_set_num_threads(1);
    if (!run_stays_small(measure_document(data, size))) return 0;
    try {
        if (feed_document(parse_json, data, size)) {
            {
                LeakCheckPaused paused;
                compute();
            }
            output_json();
            stdout_buffer_flush();
            check_result_document();
        }
    } catch (const RunEnded&) {
        // A fatal error: the tool would have ended here with status 1.
    }
    reset_between_runs();
    return 0;
}
