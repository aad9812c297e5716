// The life of the process: command-line counts, reading the input document through
// the JSON parser, the timed clustering run, the result document, exit status.
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/usage.h"
#include "cluster/compute.h"
#include "core/fatal.h"
#include "core/state.h"
#include "core/stdout_buffer.h"
#include "input/parse_json.h"
#include "json/json_parser.h"
#include "output/result_writer.h"

namespace {

// Enough of a string for the longest text field (128 bytes) and the byte after it.
constexpr size_t PARSER_TEXT_BYTES = 256;
constexpr size_t INPUT_BLOCK_BYTES = size_t{1} << 20;

// Leading white space, an optional sign and the digits that follow; anything else
// ends the number, and text without digits is 0. Never an error. Like the document's
// counts, the value keeps the low 32 bits of the number written, however long:
// arithmetic modulo 2^32 keeps them exactly.
int32_t decimal_argument(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + static_cast<uint32_t>(*text - '0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

void read_command_line(int argc, char** argv) {
    if (argc >= 2) sequencecount = decimal_argument(argv[1]);
    if (argc == 3) trackcount = decimal_argument(argv[2]);
}

JsonParser* start_parser() {
    JsonConfig config;
    init_JSON_config(&config);
    config.depth = 20;
    config.callback = parse_json;
    config.allow_comments = 1;
    config.handle_floats_manually = 1;
    config.max_text_bytes = PARSER_TEXT_BYTES;
    return new_JSON_parser(&config);
}

// Feeds standard input to the parser until its end or a zero byte. The reader acts on
// every event inside this loop, its errors included.
void read_document(JsonParser* parser) {
    static char block[INPUT_BLOCK_BYTES];
    // Counted in 64 bits so that an offset past 2 GiB is still told right.
    int64_t accepted = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, block, sizeof block);
        if (got < 0) {
            if (errno == EINTR) continue;
            fatal("Error reading standard input: %s\n", std::strerror(errno));
        }
        if (got == 0) break;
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

int64_t wall_clock_microseconds() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    return int64_t{tv.tv_sec} * 1000000 + tv.tv_usec;
}

}  // namespace

int main(int argc, char** argv) {
    if (handle_info_option(argc, argv)) {
        stdout_buffer_flush();
        return 0;
    }
    // A closed pipe on standard output then shows as a write error with its message.
    std::signal(SIGPIPE, SIG_IGN);
    read_command_line(argc, argv);

    JsonParser* parser = start_parser();
    read_document(parser);
    if (!JSON_parser_done(parser)) {
        delete_JSON_parser(parser);
        fatal("JSON_parser_end: syntax error\n");
    }
    delete_JSON_parser(parser);

    // The processing time covers the clustering run only.
    const int64_t t0 = wall_clock_microseconds();
    compute();
    const int64_t t1 = wall_clock_microseconds();
    report("Processing time: %f (ms)\n",
           static_cast<double>(static_cast<uint64_t>(t1 - t0)) / 1000.0);

    output_json();
    stdout_buffer_flush();
    std::free(sequence_mem);
    std::free(track_mem);
    return 0;
}
