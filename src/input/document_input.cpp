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

JsonParser* start_parser() {
    const JsonConfig config = document_parser_config(parse_json, nullptr);
    return new_JSON_parser(&config);
}

// Feeds the bytes up to the end of input or a zero byte.
void feed_standard_input(JsonParser* parser) {
    static char block[INPUT_BLOCK_BYTES];
    // Counted in 64 bits so that an offset past 2 GiB is still told right.
    int64_t accepted = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, block, sizeof block);
        if (got < 0) {
            if (errno == EINTR) continue;
            fatal("Error reading standard input: %s\n", std::strerror(errno));
        }
        if (got == 0) return;
        for (ssize_t i = 0; i < got; ++i) {
            const auto byte = static_cast<unsigned char>(block[i]);
            if (byte == 0) return;
            if (!JSON_parser_char(parser, byte)) {
                delete_JSON_parser(parser);
                fatal("JSON_parser_char: syntax error, byte %lld\n",
                      static_cast<long long>(accepted));
            }
            accepted += 1;
        }
    }
}

}  // namespace

void read_input_document() {
    JsonParser* parser = start_parser();
    feed_standard_input(parser);
    if (!JSON_parser_done(parser)) {
        delete_JSON_parser(parser);
        fatal("JSON_parser_end: syntax error\n");
    }
    delete_JSON_parser(parser);
}
