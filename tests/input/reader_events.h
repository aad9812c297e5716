// Feeding the reader parser events by hand, and catching its fatal ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/fatal.h"
#include "core/state.h"
#include "core/stdout_buffer.h"
#include "input/parse_json.h"
#include "input/reader_state.h"

struct FatalEnd {};

inline void throw_fatal_end() { throw FatalEnd{}; }

inline void send(int event, const JsonValue& value = {0, "", 0, false}) {
    parse_json(nullptr, event, &value);
}
inline void send_key(const std::string& key) {
    send(JSON_EVENT_KEY, {0, key.c_str(), key.size(), false});
}
inline void send_integer(int64_t value) { send(JSON_EVENT_INTEGER, {value, "", 0, false}); }
inline void send_float(const std::string& text) {
    send(JSON_EVENT_FLOAT, {0, text.c_str(), text.size(), false});
}
inline void send_string(const std::string& text) {
    send(JSON_EVENT_STRING, {0, text.c_str(), text.size(), false});
}
inline void open_object() { send(JSON_EVENT_OBJECT_BEGIN); }
inline void close_object() { send(JSON_EVENT_OBJECT_END); }
inline void open_array() { send(JSON_EVENT_ARRAY_BEGIN); }
inline void close_array() { send(JSON_EVENT_ARRAY_END); }

inline std::string pending_stdout() {
    return std::string(stdout_buffer_detail::data, stdout_buffer_detail::used);
}

// {"sequencecount":n,"trackcount":t,"list":[ ... left open at level 2.
inline void open_document_with_counts(int n, int t) {
    open_object();
    send_key("sequencecount");
    send_integer(n);
    send_key("trackcount");
    send_integer(t);
    send_key("list");
    open_array();
}

// Opens a sequence object and its track list: level 4, ready for track objects.
inline void open_sequence_and_track_list() {
    open_object();
    send_key("tracks");
    open_array();
}

// Every test starts from the state before a document and leaves it so.
class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override { restart(); }
    void TearDown() override {
        restart();
        fatal_exit_hook = nullptr;
    }
    static void restart() {
        reset_state();
        reset_reader_state();
        stdout_buffer_discard();
        fatal_exit_hook = throw_fatal_end;
    }
};

// The message a fatal end wrote, or "no fatal end" if the action returned.
template <typename Action>
std::string fatal_message_of(Action action) {
    ::testing::internal::CaptureStderr();
    bool ended = false;
    try {
        action();
    } catch (const FatalEnd&) {
        ended = true;
    }
    const std::string message = ::testing::internal::GetCapturedStderr();
    return ended ? message : "no fatal end";
}
