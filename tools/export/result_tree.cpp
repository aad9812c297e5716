/*
 * Builds a ResultTree from a JSON result document without holding the whole document in memory.
 * The parser calls on_event for each piece; ResultPosition tracks where in the document it
 * belongs, and the value goes into the sequence or track opened last. When a sequence closes,
 * number lists of an unwanted kind are freed. Only after the whole document is read does link_tree
 * check the child numbers and fill in parents, leaves, clusters and the root count.
 */
#include "result_tree.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/fatal.h"
#include "json/json_parser.h"
#include "result_position.h"
#include "result_stream.h"

namespace {

// What the callback needs between events. The pointers are borrowed from read_result_tree and are
// set before parsing starts.
struct ReaderState {
    ResultTree* tree;
    const TrackSelection* keep;
    const std::string* source;
    ResultPosition position;
};

// No result holds more: the inputs and the clusters of the largest run.
constexpr size_t MOST_RESULT_SEQUENCES = 2 * 65535 - 1;

// Decides by track alone, since whether the open sequence is a leaf or a cluster is settled only
// at its close. A negative selection keeps every track.
bool keeps_values(const ReaderState& state, size_t track_index) {
    const TrackSelection& keep = *state.keep;
    if (!keep.leaves && !keep.clusters) return false;
    return keep.track < 0 || track_index == static_cast<size_t>(keep.track);
}

// The distance may arrive as an integer, a decimal or null, and null becomes NaN. The other fields
// take integers only; any other value leaves them as they were.
void take_sequence_field(ExportSequence& s, const std::string& key, int event, const JsonValue* value) {
    if (key == "distance") {
        if (event == JSON_EVENT_INTEGER) s.distance = static_cast<double>(value->integer);
        if (event == JSON_EVENT_FLOAT) s.distance = std::strtod(value->text, nullptr);
        if (event == JSON_EVENT_NULL) s.distance = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    if (event != JSON_EVENT_INTEGER) return;
    const int64_t number = value->integer;
    if (key == "order") s.order = number;
    else if (key == "ss1") s.ss1 = number;
    else if (key == "ss2") s.ss2 = number;
    else if (key == "treesize") s.treesize = number;
    else if (key == "mirrored") s.mirrored = number;
    else if (key == "alignmentshift") s.alignmentshift = number;
}

// Length counts every entry of "trk", even when its values are not stored, so an unselected track
// still has its extent. The list [1, null, 2.5] gives length 3 and, if kept, the values 1, NaN and
// 2.5. Weights do not count towards the length.
void take_track_number(ReaderState& state, int event, const JsonValue* value) {
    ExportSequence& s = state.tree->sequences.back();
    ExportTrack& track = s.tracks.back();
    const std::string& list = state.position.key_at(5);
    const bool is_value = list == "trk";
    if (!is_value && list != "weight") return;
    if (is_value) ++track.length;
    // The open track is the last one, so its index is the number of tracks minus one.
    if (!keeps_values(state, s.tracks.size() - 1)) return;
    float number = std::numeric_limits<float>::quiet_NaN();  // null stands for a non-finite value
    if (event == JSON_EVENT_INTEGER) number = static_cast<float>(value->integer);
    if (event == JSON_EVENT_FLOAT) number = std::strtof(value->text, nullptr);
    (is_value ? track.values : track.weights).push_back(number);
}

// Once a sequence is read whole it is known to be a leaf or a cluster: the values
// that the export does not need for its kind are dropped.
void drop_unwanted_values(ReaderState& state) {
    ExportSequence& s = state.tree->sequences.back();
    if (is_leaf(s) ? state.keep->leaves : state.keep->clusters) return;
    for (ExportTrack& track : s.tracks) {
        // Swapping with an empty temporary gives the memory back, which clear() need not do. The
        // track itself and its length stay.
        std::vector<float>().swap(track.values);
        std::vector<float>().swap(track.weights);
    }
}

// Every path returns 1 to let the parser go on; a refusal leaves through fatal instead.
int on_event(void* context, int event, const JsonValue* value) {
    ReaderState& state = *static_cast<ReaderState*>(context);
    std::vector<ExportSequence>& sequences = state.tree->sequences;
    const ResultPosition& position = state.position;
    // The position has to advance before anything else, as the level and key read below must
    // describe this event.
    switch (state.position.advance(event, value)) {
        case ResultPosition::Step::sequence_opens:
            // Tested before the append: 2 * 65535 - 1 = 131069 sequences fit, and the next one is
            // refused before it takes memory.
            if (sequences.size() == MOST_RESULT_SEQUENCES) {
                fatal("Error: %s: more than %zu sequences, more than a result holds\n", state.source->c_str(),
                      MOST_RESULT_SEQUENCES);
            }
            sequences.emplace_back();
            return 1;
        case ResultPosition::Step::track_opens:
            sequences.back().tracks.emplace_back();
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
    if (event == JSON_EVENT_STRING) {
        // Copying by length keeps an identifier that contains a zero byte whole.
        if (position.in_sequence() && level == 3 && position.key() == "identifier") {
            sequences.back().identifier.assign(value->text, value->text_length);
        }
        return 1;
    }
    if (level == 3 && position.in_sequence()) take_sequence_field(sequences.back(), position.key(), event, value);
    // Booleans are kept out because take_track_number starts from NaN and would store them as if
    // they were null.
    if (level == 6 && position.in_track() && event != JSON_EVENT_TRUE && event != JSON_EVENT_FALSE) {
        take_track_number(state, event, value);
    }
    return 1;
}

// Children come before their cluster (clusters follow in merge order), and every
// sequence is the child of at most one cluster: together this makes a forest.
void link_tree(ResultTree& tree, const std::string& source) {
    const int64_t count = static_cast<int64_t>(tree.sequences.size());
    tree.parent.assign(tree.sequences.size(), -1);
    for (int64_t p = 0; p < count; ++p) {
        const ExportSequence& s = tree.sequences[p];
        // Within 32 bits, a shift plus a track length stays far from overflowing 64-bit
        // arithmetic.
        if (s.alignmentshift < INT32_MIN || s.alignmentshift > INT32_MAX) {
            fatal("Error: %s: sequence %lld has alignmentshift %lld, beyond 32 bits\n", source.c_str(),
                  static_cast<long long>(p), static_cast<long long>(s.alignmentshift));
        }
        if (is_leaf(s)) {
            tree.leaves.push_back(p);
            continue;
        }
        tree.clusters.push_back(p);
        for (const int64_t child : {s.ss1, s.ss2}) {
            // Has to precede the lookup in `parent`, which it keeps in range. Sequence 5 may have
            // children 0 to 4; naming itself or a later one could form a cycle.
            if (child < 0 || child >= p) {
                fatal("Error: %s: sequence %lld has child %lld, which is not an earlier sequence\n", source.c_str(),
                      static_cast<long long>(p), static_cast<long long>(child));
            }
            // Also catches a cluster that names one child twice: the first round sets the parent
            // and the second finds it taken.
            if (tree.parent[child] != -1) {
                fatal("Error: %s: sequence %lld is a child of both sequence %lld and sequence %lld\n",
                      source.c_str(), static_cast<long long>(child), static_cast<long long>(tree.parent[child]),
                      static_cast<long long>(p));
            }
            tree.parent[child] = p;
        }
    }
    // A sequence without a parent is a root: three leaves and one merge make 4 sequences, 2 of
    // them with a parent, so 2 roots.
    for (const int64_t up : tree.parent) tree.roots += up == -1 ? 1 : 0;
}

}  // namespace

ResultTree read_result_tree(std::FILE* file, const std::string& source, const TrackSelection& keep) {
    ResultTree tree;
    ReaderState state;
    state.tree = &tree;
    state.keep = &keep;
    state.source = &source;

    parse_result_stream(file, source, on_event, &state);
    // Can be asked only after the parse, since the key may come anywhere. Without it, unrelated
    // but well-formed JSON would pass as an empty result.
    if (!state.position.has_sequencelist()) fatal("Error: %s: the result document has no \"sequencelist\"\n", source.c_str());
    link_tree(tree, source);
    return tree;
}
