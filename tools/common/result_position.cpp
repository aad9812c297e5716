/*
 * Follows a stream of parser events by depth, keeping one key per level and flags for the open
 * sequence and track. Each event updates this state and is answered with a step, so the events
 * must be passed in order, each exactly once.
 */
#include "result_position.h"

ResultPosition::Step ResultPosition::advance(int event, const JsonValue* value) {
    const int level = level_;
    Step step = Step::moved;
    switch (event) {
        case JSON_EVENT_OBJECT_BEGIN:
        case JSON_EVENT_ARRAY_BEGIN:
            if (event == JSON_EVENT_ARRAY_BEGIN && level == 1 && key() == "sequencelist") {
                in_sequencelist_ = true;
                has_sequencelist_ = true;
            }
            if (event == JSON_EVENT_OBJECT_BEGIN && in_sequencelist_) {
                if (level == 2) {
                    in_sequence_ = true;
                    step = Step::sequence_opens;
                }
                if (level == 4 && in_sequence_ && keys_[3] == "tracks") {
                    in_track_ = true;
                    step = Step::track_opens;
                }
            }
            level_ = level + 1;
            // Values in an array have no key of their own; without clearing, they would show one
            // left from an earlier object at this depth.
            if (level_ < LEVELS) keys_[level_].clear();
            return step;
        case JSON_EVENT_OBJECT_END:
        case JSON_EVENT_ARRAY_END:
            level_ = level - 1;
            // Tested after stepping out: a sequence object opened at level 2, so its end returns
            // there.
            if (level_ == 2 && in_sequence_) {
                in_sequence_ = false;
                step = Step::sequence_closes;
            }
            if (level_ == 1) in_sequencelist_ = false;
            if (level_ == 4) in_track_ = false;
            return step;
        case JSON_EVENT_KEY:
            if (level < LEVELS) keys_[level].assign(value->text, value->text_length);
            return step;
        default:
            return Step::value;
    }
}
