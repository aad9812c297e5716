// Streams a result document of aligncluster through the project's JSON parser, block
// by block: a result can be far larger than what a reader keeps of it.
#pragma once

#include <cstdio>
#include <string>

#include "json/json_parser.h"

// Feeds `file` to a parser with `callback`, skipping the "null" lines the tool writes
// ahead of the document for the nulls of its input. At most 19 arrays and objects may
// be open, no comments; strings and keys are kept up to 4096 bytes. A syntax error
// (with its byte offset), a failed read or an incomplete document prints one
// "Error: ..." line naming `source` and ends the process with status 1; the parser is
// freed on every way out (a harness may turn that end into an exception).
void parse_result_stream(std::FILE* file, const std::string& source, JsonCallback callback, void* context);
