/*
 * Lets one fuzzing process run the tool's code on many inputs. A fatal error becomes a RunEnded
 * exception through fatal_exit_hook, and standard output goes to a memory file whose offset tells
 * run_output() how much was written. harness_init() must come first, and reset_between_runs()
 * before each further run. measure_document() drives the parser through feed_document() with
 * measure_event() as the callback, which gathers its results in file-level variables, so two
 * measurements must not overlap.
 */
#include "harness.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/fatal.h"
#include "core/run_state.h"
#include "input/document_input.h"

namespace {

[[noreturn]] void leave_run() { throw RunEnded{}; }

std::string captured_output;

}  // namespace

void harness_init() {
    static bool done = false;
    if (done) return;
    done = true;
    fatal_exit_hook = leave_run;
    // Standard output becomes a file in memory, emptied between runs.
    const int memory_file = memfd_create("aligncluster-stdout", 0);
    // After dup2 descriptor 1 refers to the memory file by itself, so the first descriptor can go.
    // If memfd_create fails, standard output stays where it was.
    if (memory_file >= 0) {
        dup2(memory_file, STDOUT_FILENO);
        close(memory_file);
    }
}

JsonParser* start_parser(JsonCallback callback) {
    const JsonConfig config = document_parser_config(callback, nullptr);
    return new_JSON_parser(&config);
}

bool feed_document(JsonCallback callback, const uint8_t* data, size_t size) {
    JsonParser* parser = start_parser(callback);
    try {
        for (size_t i = 0; i < size; ++i) {
            if (data[i] == 0) break;
            if (!JSON_parser_char(parser, data[i])) {
                delete_JSON_parser(parser);
                return false;
            }
        }
        const bool complete = JSON_parser_done(parser) != 0;
        delete_JSON_parser(parser);
        return complete;
    } catch (const RunEnded&) {
        delete_JSON_parser(parser);
        throw;
    }
}

const char* run_output(size_t* length) {
    // Writes advance the offset from the zero set at the last reset, so it equals the output's
    // length; -1 from a failed lseek counts as no output.
    const off_t end = lseek(STDOUT_FILENO, 0, SEEK_CUR);
    captured_output.resize(end > 0 ? static_cast<size_t>(end) : 0);
    size_t done = 0;
    while (done < captured_output.size()) {
        // pread leaves the offset alone, so reading back does not change where the next write
        // lands.
        const ssize_t got = pread(STDOUT_FILENO, captured_output.data() + done,
                                  captured_output.size() - done, static_cast<off_t>(done));
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    captured_output.resize(done);
    *length = done;
    return captured_output.data();
}

// Every piece of kept state back to the start of the process, then the hook that
// turns a fatal error into an exception again.
void reset_between_runs() {
    reset_run_state();
    fatal_exit_hook = leave_run;
    // Truncating does not move the offset: after 100 bytes of output, without the seek the next
    // write would land at byte 100 behind a hole of zeros.
    if (ftruncate(STDOUT_FILENO, 0) == 0) lseek(STDOUT_FILENO, 0, SEEK_SET);
}

namespace {

DocumentSize measured;
// The first 15 bytes of the latest key, which stays in force for every number up to the next key,
// elements of an array included.
char last_key[16];
int open_containers = 0;

bool key_starts_with(const char* prefix) {
    return std::strncmp(last_key, prefix, std::strlen(prefix)) == 0;
}

// Besides measuring, checks what every event promises: zero-terminated text within
// the kept length, nesting within the depth and balanced.
int measure_event(void*, int event, const JsonValue* value) {
    switch (event) {
        case JSON_EVENT_OBJECT_BEGIN:
            ++measured.objects;
            [[fallthrough]];
        case JSON_EVENT_ARRAY_BEGIN:
            if (++open_containers > DOCUMENT_PARSER_DEPTH - 1) __builtin_trap();
            break;
        case JSON_EVENT_OBJECT_END:
        case JSON_EVENT_ARRAY_END:
            if (--open_containers < 0) __builtin_trap();
            break;
        case JSON_EVENT_KEY:
        case JSON_EVENT_STRING:
            if (value == nullptr || value->text == nullptr) __builtin_trap();
            // The length is checked first because the next line uses it as an index.
            if (value->text_length > DOCUMENT_PARSER_TEXT_BYTES) __builtin_trap();
            if (value->text[value->text_length] != '\0') __builtin_trap();
            if (event == JSON_EVENT_KEY) {
                std::memset(last_key, 0, sizeof last_key);
                std::strncpy(last_key, value->text, sizeof last_key - 1);
            }
            break;
        case JSON_EVENT_INTEGER: {
            ++measured.numbers;
            // 4294967297 becomes 1, and 4294967295 becomes -1, which does not exceed the starting
            // maximum of -1.
            const auto low = static_cast<int32_t>(static_cast<uint32_t>(value->integer));
            if (key_starts_with("sequenceco") && low > measured.largest_sequencecount) {
                measured.largest_sequencecount = low;
            }
            if (key_starts_with("trackcount") && low > measured.largest_trackcount) {
                measured.largest_trackcount = low;
            }
            break;
        }
        case JSON_EVENT_FLOAT:
            ++measured.numbers;
            if (value == nullptr || value->text == nullptr) __builtin_trap();
            if (value->text[value->text_length] != '\0') __builtin_trap();
            break;
        case JSON_EVENT_NULL:
        case JSON_EVENT_TRUE:
        case JSON_EVENT_FALSE:
            break;
        default:
            __builtin_trap();
    }
    return 1;
}

}  // namespace

DocumentSize measure_document(const uint8_t* data, size_t size) {
    measured = DocumentSize{};
    std::memset(last_key, 0, sizeof last_key);
    open_containers = 0;
    measured.complete = feed_document(measure_event, data, size);
    // A rejected or cut-off document may leave containers open; only a complete one must balance.
    if (measured.complete && open_containers != 0) __builtin_trap();
    return measured;
}
