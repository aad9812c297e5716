#include "input/document_input.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "core/fatal.h"
#include "input/parse_json.h"
#include "json/json_parser.h"

JsonConfig document_parser_config(JsonCallback callback, void* context) {
    JsonConfig config;
    init_JSON_config(&config);
    config.depth = DOCUMENT_PARSER_DEPTH;
    config.callback = callback;
    config.callback_context = context;
    config.allow_comments = 1;
    config.handle_floats_manually = 1;
    config.max_text_bytes = DOCUMENT_PARSER_TEXT_BYTES;
    return config;
}

namespace {

constexpr size_t INPUT_BLOCK_BYTES = size_t{1} << 20;

// Owns the run's parser. A fatal-exit hook may leave the run by an exception from
// inside the parser's callback; the parser is released on that way out too.
struct DocumentParser {
    JsonParser* parser;
    DocumentParser() {
        const JsonConfig config = document_parser_config(parse_json, nullptr);
        parser = new_JSON_parser(&config);
    }
    ~DocumentParser() { delete_JSON_parser(parser); }
    DocumentParser(const DocumentParser&) = delete;
    DocumentParser& operator=(const DocumentParser&) = delete;
};

// Feeds the bytes of one block; false once a zero byte has ended the input. `accepted`
// counts the bytes fed so far, in 64 bits so that an offset past 2 GiB is still told right.
bool feed_block(JsonParser* parser, const char* bytes, size_t length, int64_t& accepted) {
    for (size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0) return false;
        if (!JSON_parser_char(parser, byte)) {
            fatal("JSON_parser_char: syntax error, byte %lld\n", static_cast<long long>(accepted));
        }
        accepted += 1;
    }
    return true;
}

ssize_t read_standard_input(char* block, size_t capacity) {
    return ::read(STDIN_FILENO, block, capacity);
}

// Feeds the bytes up to the end of input or a zero byte.
void feed_standard_input(JsonParser* parser, InputBlockReader read_block) {
    static char block[INPUT_BLOCK_BYTES];
    int64_t accepted = 0;
    for (;;) {
        const ssize_t got = read_block(block, sizeof block);
        if (got < 0) {
            if (errno == EINTR) continue;
            fatal("Error reading standard input: %s\n", std::strerror(errno));
        }
        if (got == 0) return;
        if (!feed_block(parser, block, static_cast<size_t>(got), accepted)) return;
    }
}

void finish_document(JsonParser* parser) {
    if (!JSON_parser_done(parser)) fatal("JSON_parser_end: syntax error\n");
}

}  // namespace

void read_input_document() { read_input_document(read_standard_input); }

void read_input_document(InputBlockReader read_block) {
    DocumentParser document;
    feed_standard_input(document.parser, read_block);
    finish_document(document.parser);
}

void read_document_text(const char* text, size_t length) {
    DocumentParser document;
    int64_t accepted = 0;
    feed_block(document.parser, text, length, accepted);
    finish_document(document.parser);
}
