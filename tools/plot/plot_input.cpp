/*
 * Sets up the result model reader for plotting: leaf values and names are kept, cluster values
 * only on request, with this program's own bounds on sequences and bytes and its own message for a
 * document with too many sequences.
 */
#include "plot_input.h"

#include "core/fatal.h"
#include "plot_limits.h"
#include "result_model_reader.h"

namespace {

[[noreturn]] void too_many_sequences(const std::string& source, size_t most) {
    fatal("Error: %s: the result document holds more than %zu sequences\n", source.c_str(), most);
}

}  // namespace

ResultModel read_plot_document(std::FILE* file, const std::string& source, bool cluster_values) {
    ResultReading reading;
    reading.leaf_values = true;
    reading.cluster_values = cluster_values;
    reading.names = true;
    reading.most_sequences = MAX_PLOT_SEQUENCES;
    reading.too_many_sequences = too_many_sequences;
    reading.most_bytes = MAX_DOCUMENT_BYTES;
    reading.purpose = "draw";
    return read_result_model(file, source, reading);
}
