// A whole run of the tool on small documents: reading, clustering, the result document.
//
// Documents beyond a few dozen sequences, tracks and values are skipped so that every
// run is fast. A run that completes must have written one valid JSON document (after
// the reader's "null" lines) in valid UTF-8, whatever values and text the document held.
#include <omp.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cluster/compute.h"
#include "core/state.h"
#include "core/stdout_buffer.h"
#include "harness.h"
#include "input/parse_json.h"
#include "output/result_writer.h"
#include "output/utf8_scan.h"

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

int ignore_event(void*, int, const JsonValue*) { return 1; }

struct CommandLine {
    bool given = false;
    int64_t counts[2] = {-1, -1};
    int given_counts = 0;
    size_t document_start = 0;
};

// "#n t\n": up to two optionally signed numbers of at most four digits.
CommandLine read_command_line(const uint8_t* data, size_t size) {
    CommandLine line;
    if (size == 0 || data[0] != '#') return line;
    line.given = true;
    size_t at = 1;
    while (at < size && data[at] != '\n' && line.given_counts < 2) {
        while (at < size && data[at] == ' ') ++at;
        const bool negative = at < size && data[at] == '-';
        if (negative) ++at;
        int64_t value = 0;
        int digits = 0;
        while (at < size && digits < 4 && data[at] >= '0' && data[at] <= '9') {
            value = value * 10 + (data[at++] - '0');
            ++digits;
        }
        if (digits == 0) break;
        line.counts[line.given_counts++] = negative ? -value : value;
    }
    while (at < size && data[at] != '\n') ++at;
    line.document_start = at < size ? at + 1 : size;
    return line;
}

bool counts_stay_small(const CommandLine& line) {
    return line.counts[0] >= -MAX_SEQUENCES_RUN && line.counts[0] <= MAX_SEQUENCES_RUN &&
           line.counts[1] >= -MAX_TRACKS_RUN && line.counts[1] <= MAX_TRACKS_RUN;
}

void check_result_document() {
    size_t length = 0;
    const char* output = run_output(&length);
    size_t start = 0;
    while (length - start >= 5 && std::string_view(output + start, 5) == "null\n") start += 5;
    const auto* document = reinterpret_cast<const uint8_t*>(output + start);
    if (!feed_document(ignore_event, document, length - start)) __builtin_trap();
    for (size_t at = 0; at < length;) {
        const Utf8Unit unit = utf8_unit_at(reinterpret_cast<const unsigned char*>(output), at, length);
        if (unit.kind != Utf8Kind::character) __builtin_trap();
        at += static_cast<size_t>(unit.bytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    harness_init();
    // One thread: the runs stay fast and reproducible.
    omp_set_num_threads(1);
    const CommandLine line = read_command_line(data, size);
    if (!counts_stay_small(line)) return 0;
    data += line.document_start;
    size -= line.document_start;
    if (!run_stays_small(measure_document(data, size))) return 0;
    // As the tool takes them: a first argument sets sequencecount, a second (only when
    // exactly two are given) trackcount.
    if (line.given_counts >= 1) sequencecount = static_cast<int32_t>(line.counts[0]);
    if (line.given_counts == 2) trackcount = static_cast<int32_t>(line.counts[1]);
    try {
        if (feed_document(parse_json, data, size)) {
            compute();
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
