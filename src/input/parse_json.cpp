#include "input/parse_json.h"

#include <cstdlib>
#include <cstring>

#include "core/fatal.h"
#include "core/stdout_buffer.h"
#include "input/key_tables.h"
#include "input/reader_state.h"
#include "input/records_opening.h"

namespace {

void read_key(const JsonValue& value) {
    // The key is only ever compared by prefix, so a plain byte cut is enough.
    const void* zero = std::memchr(value.text, '\0', value.text_length);
    size_t length = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - value.text)
                                    : value.text_length;
    if (length > KEY_BYTES) length = KEY_BYTES;
    std::memcpy(s_Key, value.text, length);
    std::memset(s_Key + length, 0, KEY_BYTES - length);
}

void close_container(bool is_object) {
    // The object that closes at level 3 opened at level 2: a sequence.
    if (is_object && s_Level == 3) close_sequence();
    if (s_Level == 0) return;
    s_Level -= 1;
    if (s_Level == 0) close_document();
}

}  // namespace

int parse_json(void* /*context*/, int event, const JsonValue* value) {
    switch (event) {
        case JSON_EVENT_ARRAY_BEGIN:
            s_Level += 1;
            break;
        case JSON_EVENT_OBJECT_BEGIN:
            // A record is made by position alone, whatever member holds the object.
            if (s_Level == 2) open_sequence();
            if (s_Level == 4) open_track();
            s_Level += 1;
            break;
        case JSON_EVENT_ARRAY_END:
            close_container(false);
            break;
        case JSON_EVENT_OBJECT_END:
            close_container(true);
            break;
        case JSON_EVENT_KEY:
            read_key(*value);
            break;
        case JSON_EVENT_INTEGER:
        case JSON_EVENT_FLOAT:
            read_number(event, *value);
            break;
        case JSON_EVENT_STRING:
            read_string(*value);
            break;
        case JSON_EVENT_NULL:
            stdout_write("null\n", 5);
            break;
        case JSON_EVENT_TRUE:
        case JSON_EVENT_FALSE:
            break;
        default:
            // The parser delivers no other events.
            report("Error: internal: unknown parser event %d\n", event);
            std::abort();
    }
    return 1;
}
