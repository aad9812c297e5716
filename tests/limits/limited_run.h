// The limit tests run the built tool through run_tool_streamed: an address-space limit
// set in the child before exec, standard input streamed from a pattern, standard input
// or output taken from a given file descriptor, and the child's peak resident memory.
#pragma once

#include "support/run_tool.h"

using LimitedOptions = ToolOptions;
using LimitedResult = ToolResult;

inline LimitedResult run_limited(const StreamedInput& input, const LimitedOptions& options = {}) {
    return run_tool_streamed(input, options);
}
