/*
 * Stores each number or string of the document in a setting, a count or the current record, chosen
 * by nesting level and last key. read_number picks the table of the level and apply_number runs
 * the handler of each matching row; read_string does the same for the two text fields without a
 * table. Handlers for records write through the pointers that open_sequence and open_track set,
 * and end the run while these are null. The count keys go on to functions that allocate the pools,
 * so their order in the document matters. Unknown keys change nothing.
 */
#include "input/key_tables.h"

#include <cstring>

#include "core/fatal.h"
#include "core/state.h"
#include "input/counts.h"
#include "input/number_conversions.h"
#include "input/reader_state.h"
#include "input/text_field.h"

namespace {

// A key is recognised when s_Key's first `compared` characters equal the listed
// key's: "activity" is taken for "active", "minimum" for "min".
bool key_matches(const char* listed, int compared) {
    for (int i = 0; i < compared; ++i) {
        // A key that fills s_Key has no terminator, so the index is bounded too. A key shorter
        // than the compared part fails at its zero byte: "min" against "minY" stops at index 3.
        if (i >= KEY_BYTES || s_Key[i] != listed[i] || s_Key[i] == '\0') return false;
    }
    return true;
}

// One row of a key table: what an integer and what a float under the key do (null:
// that kind of number is ignored).
struct NumberKey {
    const char* listed;
    int compared;
    void (*on_integer)(int64_t value);
    void (*on_float)(float value);
};

// Closing a sequence leaves the pointer set, so null means that no sequence object has opened yet.
Sequence& target_sequence(const char* listed) {
    if (s_current_sequence == nullptr) {
        fatal("Error: \"%s\" value before any sequence object\n", listed);
    }
    return *s_current_sequence;
}

Track& target_track(const char* listed) {
    if (s_current_track == nullptr) fatal("Error: \"%s\" value before any track object\n", listed);
    return *s_current_track;
}

// The track lists hold MAX_TRACK_LENGTH entries.
void append_value(float* list, uint16_t& length, const char* listed, float value) {
    // Checked before the store, so a full list ends the run instead of being written past its last
    // entry.
    if (length >= MAX_TRACK_LENGTH) {
        // The track number reported is the record's index in the whole Track pool, not its place
        // within the sequence.
        fatal("Error: more than %d numbers in a \"%s\" list (track %d)\n", MAX_TRACK_LENGTH, listed,
              static_cast<int>(s_current_track - track_mem));
    }
    list[length++] = value;
}

void append_trk(float value) {
    Track& track = target_track("trk");
    append_value(track.trk, track.trk_len, "trk", value);
}

void append_weight(float value) {
    Track& track = target_track("weight");
    append_value(track.weight, track.weight_len, "weight", value);
}

// Integer-only rows ignore a number written with a point or exponent: "trackcount": 2.0 sets
// nothing. Integers are cut before any check, so 4294967298 arrives as 2.
const NumberKey TOP_LEVEL_KEYS[] = {
    {"sequencecount", 10, [](int64_t v) { read_sequencecount(low_32_bits(v)); }, nullptr},
    {"trackcount", 10, [](int64_t v) { read_trackcount(low_32_bits(v)); }, nullptr},
    {"cuts", 4, [](int64_t v) { cuts = as_f32(v); }, [](float v) { cuts = v; }},
    {"minCommon", 9, [](int64_t v) { minCommon = as_f32(v); }, [](float v) { minCommon = v; }},
    {"mergeStyle", 10, [](int64_t v) { mergeStyle = low_32_bits(v); }, nullptr},
    {"scoreStyle", 10, [](int64_t v) { scoreType = low_32_bits(v); }, nullptr},
    {"normalization", 10, [](int64_t v) { normType = low_32_bits(v); }, nullptr},
    {"weighting", 9, [](int64_t v) { weighting = low_32_bits(v); }, nullptr},
    {"usemirroring", 10, [](int64_t v) { usemirroring = low_32_bits(v); }, nullptr},
};

// The 8-bit field keeps only the low byte: a "mirrored" of 256 stores 0.
const NumberKey SEQUENCE_KEYS[] = {
    {"alignmentshift", 10,
     [](int64_t v) { target_sequence("alignmentshift").alignmentshift = low_32_bits(v); }, nullptr},
    {"mirrored", 6, [](int64_t v) { target_sequence("mirrored").mirrored = low_8_bits(v); },
     nullptr},
    {"minY", 4, [](int64_t v) { target_sequence("minY").minY = as_f32(v); },
     [](float v) { target_sequence("minY").minY = v; }},
    {"maxY", 4, [](int64_t v) { target_sequence("maxY").maxY = as_f32(v); },
     [](float v) { target_sequence("maxY").maxY = v; }},
};

// Three compared characters mean that "minY" inside a track object sets min; only the separate
// tables per level keep it apart from the sequence's minY.
const NumberKey TRACK_KEYS[] = {
    {"active", 5, [](int64_t v) { target_track("active").active = low_8_bits(v); }, nullptr},
    {"avg", 3, [](int64_t v) { target_track("avg").avg = as_f32(v); },
     [](float v) { target_track("avg").avg = v; }},
    {"min", 3, [](int64_t v) { target_track("min").min = as_f32(v); },
     [](float v) { target_track("min").min = v; }},
    {"max", 3, [](int64_t v) { target_track("max").max = as_f32(v); },
     [](float v) { target_track("max").max = v; }},
    {"sum", 3, [](int64_t v) { target_track("sum").sum = as_f32(v); },
     [](float v) { target_track("sum").sum = v; }},
};

// Array elements bring no key event, so s_Key still holds the list's name for each number in it.
// Every number is appended, and a repeated list continues the earlier one.
const NumberKey VALUE_LIST_KEYS[] = {
    {"trk", 3, [](int64_t v) { append_trk(as_f32(v)); }, append_trk},
    {"weight", 6, [](int64_t v) { append_weight(as_f32(v)); }, append_weight},
};

template <size_t N>
void apply_number(const NumberKey (&table)[N], int event, const JsonValue& value) {
    // Every row is tried, in table order; the text of a float is read once, when a row
    // takes it.
    bool float_read = false;
    float float_value = 0.0f;
    for (const NumberKey& key : table) {
        if (!key_matches(key.listed, key.compared)) continue;
        if (event == JSON_EVENT_INTEGER) {
            if (key.on_integer != nullptr) key.on_integer(value.integer);
        } else if (key.on_float != nullptr) {
            if (!float_read) {
                float_value = read_f32(value.text, value.text_length);
                float_read = true;
            }
            key.on_float(float_value);
        }
    }
}

}  // namespace

void read_number(int event, const JsonValue& value) {
    // Each array or object adds one level: the top-level object is 1, its array of sequences 2, a
    // sequence object 3, its array of tracks 4, a track object 5 and a value list 6.
    switch (s_Level) {
        case 1: apply_number(TOP_LEVEL_KEYS, event, value); break;
        case 3: apply_number(SEQUENCE_KEYS, event, value); break;
        case 5: apply_number(TRACK_KEYS, event, value); break;
        case 6: apply_number(VALUE_LIST_KEYS, event, value); break;
        default: break;  // levels 0, 2, 4 and above 6 hold no values
    }
}

void read_string(const JsonValue& value) {
    if (s_Level == 3 && key_matches("identifier", 10)) {
        Sequence& sequence = target_sequence("identifier");
        // The rest of the field is zeroed, so a shorter second identifier leaves nothing of the
        // first.
        store_text_field(sequence.identifier, IDENTIFIER_BYTES, value.text, value.text_length);
    } else if (s_Level == 5 && key_matches("name", 4)) {
        Track& track = target_track("name");
        store_text_field(track.name, TRACK_NAME_BYTES, value.text, value.text_length);
    }
}
