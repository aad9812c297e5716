/*
 * Reads a result document from a stream of JSON events into a ResultDocument, without building a
 * JSON tree. Each event first moves the ResultPosition, whose level and key then decide which
 * field of the newest sequence or track takes the value. Memory is counted before it is used, and
 * passing a bound ends the program. Once the stream is read, the child links are checked, so the
 * caller gets sequences that form a forest.
 */
#include "result_reader.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/fatal.h"
#include "json/json_parser.h"
#include "plot_limits.h"
#include "result_position.h"
#include "result_stream.h"

namespace {

// Lives through one parse and is handed to on_event as its context. The pointers refer to objects
// of read_result_document and own nothing.
struct ReaderState {
    ResultDocument* document;
    const std::string* source;
    ResultPosition position;
    size_t bytes = 0;  // memory the document takes so far
};

// Counts memory the document is about to take, and stops at the bound. Records are
// counted twice: a vector may hold twice what it needs while it grows.
void take_bytes(ReaderState& state, size_t bytes) {
    // Call this before the allocation it stands for, so that the bound stops the program before
    // the memory is taken. The count only grows.
    state.bytes += bytes;
    if (state.bytes > MAX_DOCUMENT_BYTES) {
        fatal("Error: %s: the result document needs more than %zu MiB of memory to draw\n", state.source->c_str(),
              MAX_DOCUMENT_BYTES >> 20);
    }
}

// Gives NaN for every event other than an integer or a float, so on_event filters with
// is_number_event first.
double number_of(int event, const JsonValue* value) {
    if (event == JSON_EVENT_INTEGER) return static_cast<double>(value->integer);
    if (event == JSON_EVENT_FLOAT) return std::strtod(value->text, nullptr);
    return std::numeric_limits<double>::quiet_NaN();  // null stands for a non-finite value
}

bool is_number_event(int event) {
    return event == JSON_EVENT_INTEGER || event == JSON_EVENT_FLOAT || event == JSON_EVENT_NULL;
}

// Cuts off the fraction, so 2.9 becomes 2. NaN and values outside the int range become 0, because
// converting them directly would be undefined behaviour.
int as_int(double number) {
    if (!std::isfinite(number) || number < -2147483648.0 || number > 2147483647.0) return 0;
    return static_cast<int>(number);
}

void take_setting(ResultDocument& document, const std::string& key, double number) {
    if (key == "scoreStyle") document.scoreStyle = as_int(number);
    if (key == "usemirroring") document.usemirroring = as_int(number);
}

// Keys not listed are ignored. `distance` is stored as it comes, so a null stays NaN there, while
// the integer fields go through as_int.
void take_sequence_field(PlotSequence& s, const std::string& key, double number) {
    if (key == "order") s.order = as_int(number);
    else if (key == "ss1") s.ss1 = as_int(number);
    else if (key == "ss2") s.ss2 = as_int(number);
    else if (key == "treesize") s.treesize = as_int(number);
    else if (key == "distance") s.distance = number;
    else if (key == "mirrored") s.mirrored = as_int(number);
    else if (key == "shift") s.shift = as_int(number);
    else if (key == "alignmentshift") s.alignmentshift = as_int(number);
}

// Handles one parser event. Every path returns 1, and exceeded bounds end the process through
// fatal instead of a return value.
int on_event(void* context, int event, const JsonValue* value) {
    ReaderState& state = *static_cast<ReaderState*>(context);
    ResultDocument& document = *state.document;
    const ResultPosition& position = state.position;
    // The position must advance on each event before it is read. `position` is a reference to the
    // same object, so the level and key below are those after this step.
    switch (state.position.advance(event, value)) {
        case ResultPosition::Step::sequence_opens:
            // Tested before the append, so exactly MAX_PLOT_SEQUENCES records are accepted and the
            // next one is refused.
            if (document.sequences.size() == MAX_PLOT_SEQUENCES) {
                fatal("Error: %s: the result document holds more than %zu sequences\n", state.source->c_str(),
                      MAX_PLOT_SEQUENCES);
            }
            take_bytes(state, 2 * sizeof(PlotSequence));
            document.sequences.emplace_back();
            return 1;
        case ResultPosition::Step::track_opens:
            take_bytes(state, 2 * sizeof(PlotTrack));
            document.sequences.back().tracks.emplace_back();
            return 1;
        case ResultPosition::Step::sequence_closes:
        case ResultPosition::Step::moved:
            return 1;
        case ResultPosition::Step::value:
            break;
    }
    const int level = position.level();
    const std::string& key = position.key();
    if (event == JSON_EVENT_STRING) {
        // Fields of a sequence sit at level 3, fields of a track at level 5 and the entries of its
        // value list at level 6. Testing the level as well as the key keeps a nested field of the
        // same name from being taken.
        if (level == 3 && position.in_sequence() && key == "identifier") {
            take_bytes(state, value->text_length);
            document.sequences.back().identifier.assign(value->text, value->text_length);
        }
        if (level == 5 && position.in_track() && key == "name") {
            take_bytes(state, value->text_length);
            document.sequences.back().tracks.back().name.assign(value->text, value->text_length);
        }
        return 1;
    }
    // Other events, such as true and false, carry nothing that is stored here and are passed over.
    if (!is_number_event(event)) return 1;
    const double number = number_of(event, value);
    if (level == 1) take_setting(document, key, number);
    if (level == 3 && position.in_sequence()) take_sequence_field(document.sequences.back(), key, number);
    // Inside the list the name to test is the one at level 5, which holds the list. A null is
    // appended as NaN rather than dropped, so that later values keep their column.
    if (level == 6 && position.in_track() && position.key_at(5) == "trk") {
        // With four-byte floats each value counts as 8 bytes, so the bound of 512 MiB is reached
        // at 67108864 values at the latest.
        take_bytes(state, 2 * sizeof(float));
        document.sequences.back().tracks.back().values.push_back(static_cast<float>(number));
    }
    return 1;
}

// Children come before their cluster (clusters follow in merge order), and every
// sequence is the child of at most one cluster: together this makes a forest.
void check_tree(const ResultDocument& document, const std::string& source) {
    // The cast fits, as on_event holds the count to MAX_PLOT_SEQUENCES.
    const int count = static_cast<int>(document.sequences.size());
    // Holds for each sequence the cluster that has claimed it, or -1 for none yet. With 3 = (0, 1)
    // and 4 = (3, 2), a later 5 = (3, 4) is refused because 3 already belongs to 4.
    std::vector<int> parent(document.sequences.size(), -1);
    for (int p = 0; p < count; ++p) {
        const PlotSequence& s = document.sequences[p];
        if (is_leaf(s)) continue;
        for (int child : {s.ss1, s.ss2}) {
            // Requiring an earlier position rules out cycles and a sequence being its own child.
            // It also keeps the index into `parent` in range, and refuses a cluster whose second
            // child is still the default -1.
            if (child < 0 || child >= p) {
                fatal("Error: %s: sequence %d has child %d, which is not an earlier sequence\n",
                      source.c_str(), p, child);
            }
            // This also catches a cluster that names the same child twice: the first round sets
            // the parent and the second finds it.
            if (parent[child] != -1) {
                fatal("Error: %s: sequence %d is a child of both sequence %d and sequence %d\n",
                      source.c_str(), child, parent[child], p);
            }
            parent[child] = p;
        }
    }
}

}  // namespace

ResultDocument read_result_document(std::FILE* file, const std::string& source) {
    ResultDocument document;
    ReaderState state;
    state.document = &document;
    state.source = &source;

    parse_result_stream(file, source, on_event, &state);
    document.has_sequencelist = state.position.has_sequencelist();
    // A missing list is an error, but an empty one passes and gives a document without sequences.
    if (!document.has_sequencelist) {
        fatal("Error: %s: the result document has no \"sequencelist\"\n", source.c_str());
    }
    // Has to wait for the end of the stream, since a record's fields may arrive in any order.
    check_tree(document, source);
    return document;
}
