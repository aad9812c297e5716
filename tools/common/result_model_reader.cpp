/*
 * Builds a ResultModel from parser events in one pass, then links and checks its tree. on_event
 * moves the position, opens sequences and tracks, and hands values to the take_ functions, which
 * write into the last sequence and its last track. Linking waits for the end of the stream, when
 * the child fields of every sequence are known, and fills the cluster list that check_heights
 * walks. A failed check ends the process, so a returned model has passed them all.
 */
#include "result_model_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/fatal.h"
#include "json/json_parser.h"
#include "result_position.h"
#include "result_stream.h"

namespace {

// The pointers borrow objects that read_result_model holds for the whole parse; the position and
// the byte count carry over from one event to the next.
struct ReaderState {
    ResultModel* model;
    const ResultReading* reading;
    const std::string* source;
    ResultPosition position;
    size_t bytes = 0;  // memory the model takes so far, when that is bounded
};

// Counts memory the model is about to take. Records are counted twice: a vector may
// hold twice what it needs while it grows.
void take_bytes(ReaderState& state, size_t bytes) {
    const ResultReading& reading = *state.reading;
    if (reading.most_bytes == 0) return;
    state.bytes += bytes;
    // Callers count before they allocate, so the refusal comes ahead of the memory use. Reaching
    // the bound exactly is still accepted.
    if (state.bytes > reading.most_bytes) {
        fatal("Error: %s: the result document needs more than %zu MiB of memory to %s\n", state.source->c_str(),
              reading.most_bytes >> 20, reading.purpose);
    }
}

bool is_number(int event) { return event == JSON_EVENT_INTEGER || event == JSON_EVENT_FLOAT; }

// Needs an open sequence: with an empty list the subtraction would wrap around.
size_t current_sequence(const ReaderState& state) { return state.model->sequences.size() - 1; }

// Whole-number fields of a sequence, and where each is kept.
int64_t* whole_number_field(ResultSequence& s, const std::string& key) {
    if (key == "order") return &s.order;
    if (key == "ss1") return &s.ss1;
    if (key == "ss2") return &s.ss2;
    if (key == "treesize") return &s.treesize;
    if (key == "mirrored") return &s.mirrored;
    if (key == "shift") return &s.shift;
    if (key == "alignmentshift") return &s.alignmentshift;
    // Null marks a key that is no whole-number field of the tree; take_sequence_field then ignores
    // it, whatever its value.
    return nullptr;
}

int64_t* whole_number_setting(ResultModel& model, const std::string& key) {
    if (key == "scoreStyle") return &model.scoreStyle;
    if (key == "usemirroring") return &model.usemirroring;
    return nullptr;
}

// `where` brings its own separator, as in "sequence 3: ", or is empty for a top-level member.
[[noreturn]] void not_a_whole_number(const ReaderState& state, const char* where, const std::string& key) {
    fatal("Error: %s: %s\"%s\" is not a whole number\n", state.source->c_str(), where, key.c_str());
}

// A field of the tree, or an array or object where one belongs (`event` then opens it).
void take_sequence_field(ReaderState& state, const std::string& key, int event, const JsonValue* value) {
    ResultSequence& s = state.model->sequences.back();
    const std::string where = "sequence " + std::to_string(current_sequence(state)) + ": ";
    if (key == "distance") {
        // null stands for a score that is not finite; every JSON number form is read
        // from its text, so -0 and exponents keep their value.
        if (event == JSON_EVENT_NULL) s.distance = std::numeric_limits<double>::quiet_NaN();
        else if (is_number(event)) s.distance = std::strtod(value->text, nullptr);
        else fatal("Error: %s: %s\"distance\" is not a number\n", state.source->c_str(), where.c_str());
        return;
    }
    int64_t* field = whole_number_field(s, key);
    if (field == nullptr) return;
    // Tested before value->integer is read, so strings, null, floats and opening brackets under a
    // tree key all end here.
    if (event != JSON_EVENT_INTEGER) not_a_whole_number(state, where.c_str(), key);
    *field = value->integer;
    // Both ends are allowed: 2147483647 passes and 2147483648 is refused. placed_end can then add
    // a track length in 64 bits without overflow.
    if (key == "alignmentshift" && (*field < INT32_MIN || *field > INT32_MAX)) {
        fatal("Error: %s: sequence %zu has alignmentshift %lld, beyond 32 bits\n", state.source->c_str(),
              current_sequence(state), static_cast<long long>(*field));
    }
}

// A sequence's children may come after its tracks: whether it is a leaf is known at its
// end, where the values not wanted for its kind are dropped.
bool keeps_values(const ReaderState& state, size_t track_index) {
    const ResultReading& reading = *state.reading;
    if (!reading.leaf_values && !reading.cluster_values) return false;
    // The negative case is tested first, because a cast of -1 to size_t would give a huge index
    // that matches no track.
    return reading.track < 0 || track_index == static_cast<size_t>(reading.track);
}

void take_track_number(ReaderState& state, int event, const JsonValue* value) {
    ResultSequence& s = state.model->sequences.back();
    ResultTrack& track = s.tracks.back();
    // The numbers arrive at level 6, but the key of the array that holds them was read one level
    // up, at 5.
    const std::string& list = state.position.key_at(5);
    const bool is_value = list == "trk";
    if (!is_value && list != "weight") return;
    if (event != JSON_EVENT_NULL && !is_number(event)) {
        fatal("Error: %s: sequence %zu, track %zu: a value of \"%s\" is not a number\n", state.source->c_str(),
              current_sequence(state), s.tracks.size() - 1, list.c_str());
    }
    // Counted before the filters below, so the length is right even when no value is kept. A null
    // counts too, since it takes a column.
    if (is_value) ++track.length;
    if (!keeps_values(state, s.tracks.size() - 1)) return;
    if (!is_value && !state.reading->weights) return;
    take_bytes(state, 2 * sizeof(float));
    // Converted from the text straight to float, which rounds once instead of first to double and
    // then again.
    const float number = event == JSON_EVENT_NULL ? std::numeric_limits<float>::quiet_NaN()  // not finite
                                                  : std::strtof(value->text, nullptr);
    (is_value ? track.values : track.weights).push_back(number);
}

void drop_unwanted_values(ReaderState& state) {
    ResultSequence& s = state.model->sequences.back();
    if (is_leaf(s) ? state.reading->leaf_values : state.reading->cluster_values) return;
    for (ResultTrack& track : s.tracks) {
        // Swapping with an empty vector releases the memory, where clear() would keep the
        // capacity. The track's length stays.
        std::vector<float>().swap(track.values);
        std::vector<float>().swap(track.weights);
    }
}

void open_sequence(ReaderState& state) {
    std::vector<ResultSequence>& sequences = state.model->sequences;
    const ResultReading& reading = *state.reading;
    // Equality is enough because the list grows by one and is tested before each growth. With the
    // default bound of 131069, the 131070th sequence is refused.
    if (sequences.size() == reading.most_sequences) {
        if (reading.too_many_sequences != nullptr) reading.too_many_sequences(*state.source, reading.most_sequences);
        fatal("Error: %s: more than %zu sequences, more than a result holds\n", state.source->c_str(),
              reading.most_sequences);
    }
    take_bytes(state, 2 * sizeof(ResultSequence));
    sequences.emplace_back();
}

void take_string(ReaderState& state, const JsonValue* value) {
    const ResultPosition& position = state.position;
    const int level = position.level();
    if (level == 3 && position.in_sequence()) {
        if (position.key() == "identifier") {
            take_bytes(state, value->text_length);
            state.model->sequences.back().identifier.assign(value->text, value->text_length);
        } else {
            // Any other string goes through the same field check, so "ss1": "4" is refused while
            // an unknown key is passed over.
            take_sequence_field(state, position.key(), JSON_EVENT_STRING, value);
        }
    }
    if (level == 5 && position.in_track() && position.key() == "name" && state.reading->names) {
        take_bytes(state, value->text_length);
        state.model->sequences.back().tracks.back().name.assign(value->text, value->text_length);
    }
    // A string among the numbers is handed on only to be refused, with the sequence and track
    // named in the message.
    if (level == 6 && position.in_track()) take_track_number(state, JSON_EVENT_STRING, value);
}

// Returning 1 tells the parser to go on; faults do not come back through this value but end the
// process in fatal.
int on_event(void* context, int event, const JsonValue* value) {
    ReaderState& state = *static_cast<ReaderState*>(context);
    ResultPosition& position = state.position;
    // An array or object where a number of the tree belongs.
    const bool opens = event == JSON_EVENT_ARRAY_BEGIN || event == JSON_EVENT_OBJECT_BEGIN;
    // Has to run before advance(), which would step into the new level and leave the key behind.
    // "ss1": [3] is refused here, while "tracks": [ passes because it is not a tree field.
    if (opens && position.level() == 3 && position.in_sequence()) {
        take_sequence_field(state, position.key(), event, value);
    }
    if (opens && position.level() == 1 && whole_number_setting(*state.model, position.key()) != nullptr) {
        not_a_whole_number(state, "", position.key());
    }
    // Structural events and keys are finished within the switch. Only a value goes on below, with
    // the position unchanged.
    switch (position.advance(event, value)) {
        case ResultPosition::Step::sequence_opens:
            open_sequence(state);
            return 1;
        case ResultPosition::Step::track_opens:
            take_bytes(state, 2 * sizeof(ResultTrack));
            state.model->sequences.back().tracks.emplace_back();
            return 1;
        case ResultPosition::Step::sequence_closes:
            drop_unwanted_values(state);
            return 1;
        case ResultPosition::Step::moved:
            return 1;
        case ResultPosition::Step::value:
            break;
    }
    const int level = position.level();
    if (level == 1) {
        int64_t* setting = whole_number_setting(*state.model, position.key());
        if (setting != nullptr && event != JSON_EVENT_INTEGER) not_a_whole_number(state, "", position.key());
        if (setting != nullptr) *setting = value->integer;
    }
    if (event == JSON_EVENT_STRING) {
        take_string(state, value);
        return 1;
    }
    if (level == 3 && position.in_sequence()) take_sequence_field(state, position.key(), event, value);
    if (level == 6 && position.in_track()) take_track_number(state, event, value);
    return 1;
}

void link_tree(ResultModel& model, const std::string& source) {
    const int64_t count = static_cast<int64_t>(model.sequences.size());
    // The -1 serves twice: it shows that a child is still unclaimed, and what keeps it to the end
    // is a root.
    model.parent.assign(model.sequences.size(), -1);
    for (int64_t p = 0; p < count; ++p) {
        const ResultSequence& s = model.sequences[static_cast<size_t>(p)];
        if (is_leaf(s)) {
            model.leaves.push_back(p);
            continue;
        }
        model.clusters.push_back(p);
        for (const int64_t child : {s.ss1, s.ss2}) {
            // Demanding an earlier position rules out cycles and self-reference: sequence 5 may
            // join 2 and 4, but not 5 or 7. It also catches a cluster whose ss2 was never given,
            // since is_leaf looks at ss1 alone.
            if (child < 0 || child >= p) {
                fatal("Error: %s: sequence %lld has child %lld, which is not an earlier sequence\n", source.c_str(),
                      static_cast<long long>(p), static_cast<long long>(child));
            }
            int64_t& up = model.parent[static_cast<size_t>(child)];
            // This also refuses a cluster that names the same child twice, as the first round has
            // already set the entry to p.
            if (up != -1) {
                fatal("Error: %s: sequence %lld is a child of both sequence %lld and sequence %lld\n",
                      source.c_str(), static_cast<long long>(child), static_cast<long long>(up),
                      static_cast<long long>(p));
            }
            up = p;
        }
    }
    // Needs a pass of its own: a parent stands after its children, so a root is certain only once
    // all clusters are linked.
    for (int64_t p = 0; p < count; ++p) {
        if (model.parent[static_cast<size_t>(p)] == -1) model.roots.push_back(p);
    }
}

// Heights are top - score (see merge_heights): finite scores of opposite signs near the
// ends of the double range would give a height that no double holds.
void check_heights(const ResultModel& model, const std::string& source) {
    double top = 0.0, lowest = 0.0;
    for (const int64_t p : model.clusters) {
        const double d = model.sequences[static_cast<size_t>(p)].distance;
        if (!std::isfinite(d)) continue;
        top = std::max(top, d);
        lowest = std::min(lowest, d);
    }
    // Scores of 1e308 and -1e308 are each finite, but their difference of 2e308 exceeds the
    // largest double and becomes infinite. Both bounds start at 0, as top does in merge_heights.
    if (!std::isfinite(top - lowest)) {
        fatal("Error: %s: the merge scores span %g to %g, too far apart for their heights to be numbers\n",
              source.c_str(), lowest, top);
    }
}

}  // namespace

ResultModel read_result_model(std::FILE* file, const std::string& source, const ResultReading& reading) {
    ResultModel model;
    ReaderState state;
    state.model = &model;
    state.reading = &reading;
    state.source = &source;

    parse_result_stream(file, source, on_event, &state);
    // Only a missing list is a fault here; an empty one gives a model without sequences.
    if (!state.position.has_sequencelist()) {
        fatal("Error: %s: the result document has no \"sequencelist\"\n", source.c_str());
    }
    link_tree(model, source);
    check_heights(model, source);
    return model;
}
