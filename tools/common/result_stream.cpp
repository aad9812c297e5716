#include "result_stream.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "core/fatal.h"

void parse_result_stream(std::FILE* file, const std::string& source, JsonCallback callback, void* context) {
    JsonConfig config;
    init_JSON_config(&config);
    config.callback = callback;
    config.callback_context = context;
    config.depth = 20;
    config.allow_comments = 0;
    config.handle_floats_manually = 1;
    config.max_text_bytes = 4096;
    const std::unique_ptr<JsonParser, void (*)(JsonParser*)> owned_parser(new_JSON_parser(&config), delete_JSON_parser);
    JsonParser* parser = owned_parser.get();

    static const char NULL_LINE[] = "null\n";
    constexpr size_t NULL_LINE_BYTES = sizeof NULL_LINE - 1;
    size_t null_line_matched = 0;  // bytes of a possible "null" line seen so far
    bool in_null_lines = true;     // no byte of the document itself has come yet
    size_t offset = 0;             // of the byte at hand, in the whole input
    auto feed = [&](char byte, size_t at) {
        if (!JSON_parser_char(parser, static_cast<unsigned char>(byte))) {
            fatal("Error: %s: not a valid result document (syntax error at byte %zu)\n", source.c_str(), at);
        }
    };
    // A partial "null" line belongs to the document after all.
    auto end_null_lines = [&]() {
        for (size_t k = 0; k < null_line_matched; ++k) feed(NULL_LINE[k], offset - null_line_matched + k);
        in_null_lines = false;
    };
    static char block[1 << 16];
    // A short block is the end: a terminal would give more after it.
    for (size_t got = sizeof block; got == sizeof block;) {
        got = std::fread(block, 1, sizeof block, file);
        for (size_t i = 0; i < got; ++i, ++offset) {
            if (in_null_lines) {
                if (block[i] == NULL_LINE[null_line_matched]) {
                    null_line_matched = (null_line_matched + 1) % NULL_LINE_BYTES;
                    continue;
                }
                end_null_lines();
            }
            feed(block[i], offset);
        }
    }
    if (std::ferror(file)) fatal("Error: cannot read %s: %s\n", source.c_str(), std::strerror(errno));
    if (in_null_lines) end_null_lines();
    if (!JSON_parser_done(parser)) fatal("Error: %s: the result document ends before it is complete\n", source.c_str());
}
