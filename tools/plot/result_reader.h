// Reads a result document with the project's JSON parser.
#pragma once

#include <string>

#include "result_document.h"

// Parses `text` (the "null" lines that may precede the document are skipped) into a
// document and checks that its children form a tree. On any fault prints one
// "Error: ..." line naming `source` and ends the process with status 1.
ResultDocument read_result_document(const std::string& text, const std::string& source);

// Number of leading "null" lines (each "null\n") in `text`, as a byte count.
size_t leading_null_lines_bytes(const std::string& text);
