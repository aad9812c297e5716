// The limit tests run the built tool through run_tool_streamed: an address-space limit
// set in the child before exec, standard input streamed from a pattern, standard input
// or output taken from a given file descriptor, and the child's peak resident memory.
#pragma once

#include <string>

#include "support/run_tool.h"

using LimitedOptions = ToolOptions;
using LimitedResult = ToolResult;

inline LimitedResult run_limited(const StreamedInput& input, const LimitedOptions& options = {}) {
    return run_tool_streamed(input, options);
}

// Standard error with the number of the "Processing time" line replaced by N.
inline std::string mask_processing_time(const std::string& err) {
    const std::string label = "Processing time: ";
    const size_t at = err.find(label);
    if (at == std::string::npos) return err;
    const size_t number = at + label.size();
    const size_t end = err.find(' ', number);
    if (end == std::string::npos) return err;
    return err.substr(0, number) + "N" + err.substr(end);
}
