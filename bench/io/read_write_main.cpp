// The tool without its clustering run: reads the input document and writes the result
// document, so that the speed of reading and writing can be measured alone. With
// --read-only it stops after reading, which times the reading by itself.
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "core/state.h"
#include "core/stdout_buffer.h"
#include "input/document_input.h"
#include "output/result_writer.h"

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    const bool read_only = argc > 1 && std::strcmp(argv[1], "--read-only") == 0;
    read_input_document();
    if (!read_only) output_json();
    stdout_buffer_flush();
    std::free(sequence_mem);
    std::free(track_mem);
    return 0;
}
