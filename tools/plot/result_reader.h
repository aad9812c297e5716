// Reads a result document with the project's JSON parser.
#pragma once

#include <cstdio>
#include <string>

#include "result_document.h"

// Parses the document in `file` (the "null" lines that may precede it are skipped) and
// checks that its children form a tree. On any fault prints one "Error: ..." line
// naming `source` and ends the process with status 1.
ResultDocument read_result_document(std::FILE* file, const std::string& source);
