// The tool without its clustering run: reads the input document and writes the result
// document, so that the speed of reading and writing can be measured alone.
#include <csignal>
#include <cstdlib>

#include "core/state.h"
#include "core/stdout_buffer.h"
#include "input/document_input.h"
#include "output/result_writer.h"

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    read_input_document();
    output_json();
    stdout_buffer_flush();
    std::free(sequence_mem);
    std::free(track_mem);
    return 0;
}
