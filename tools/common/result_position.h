// Where an event of a streamed result document stands: the nesting level, the last key
// read at each level, and whether a sequence object of "sequencelist" and a track
// object of its "tracks" are open. Shared by the readers of result documents, which
// keep what they need of the sequences and tracks the position reports.
#pragma once

#include <string>

#include "json/json_parser.h"

class ResultPosition {
public:
    // The document's nesting, counted from the top-level object: its members arrive at
    // level 1, sequence objects open at 2, their members at 3, track objects open at 4,
    // track members at 5 and the numbers of "trk" and "weight" at 6.
    static constexpr int LEVELS = 8;

    // What an event did to the position. A value (string, number, null, true, false)
    // leaves it as it was.
    enum class Step { value, sequence_opens, track_opens, sequence_closes, moved };

    // Moves past one event of the parser.
    Step advance(int event, const JsonValue* value);

    int level() const { return level_; }
    // The last key read at the current level, the key of a value event.
    const std::string& key() const { return key_at(level_); }
    const std::string& key_at(int level) const { return keys_[level < LEVELS ? level : LEVELS - 1]; }
    // Only members of objects are fields: an array or a number where a sequence or a
    // track belongs holds none.
    bool in_sequence() const { return in_sequence_; }
    bool in_track() const { return in_track_; }
    bool has_sequencelist() const { return has_sequencelist_; }

private:
    int level_ = 0;
    std::string keys_[LEVELS];
    bool in_sequencelist_ = false;
    bool has_sequencelist_ = false;
    bool in_sequence_ = false;
    bool in_track_ = false;
};
