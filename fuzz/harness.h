// What the fuzz targets share: the parser set up as the tool sets it up, a fatal error
// that leaves the run instead of the process, and the reset between runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "json/json_parser.h"

// Thrown by the fatal-exit hook: the run ends as the tool would end, and the harness
// goes on with the next input.
struct RunEnded {};

// Once per process: fatal errors throw RunEnded, standard output goes to a memory file
// that run_output() reads back.
void harness_init();

// A parser configured as the tool's (depth 20, comments, floats as text, 256 bytes of
// text kept) with the given callback.
JsonParser* start_parser(JsonCallback callback);

// Feeds the bytes as the tool's byte loop does: up to the first zero byte, stopping at
// the first rejected byte. True when every byte fed was accepted and the document is
// complete. The callback may throw RunEnded; the parser is deleted either way.
bool feed_document(JsonCallback callback, const uint8_t* data, size_t size);

// Everything written to standard output since the last reset.
const char* run_output(size_t* length);

// Puts settings, counters, pools, reader state and standard output back to their
// state before a run.
void reset_between_runs();

// Sizes of a document, found by one pass of the parser without the reader: the
// harnesses skip documents whose pools or run would be too large to be fast.
struct DocumentSize {
    int64_t largest_sequencecount = -1;  // low 32 bits, as the reader takes them
    int64_t largest_trackcount = -1;
    int64_t objects = 0;
    int64_t numbers = 0;
    bool complete = false;  // every byte accepted and the document complete
};
DocumentSize measure_document(const uint8_t* data, size_t size);
