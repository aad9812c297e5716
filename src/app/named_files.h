// The files that the command line names: the input document, read instead of standard
// input, and the result document's file, which replaces an existing one only once the
// whole document is written (core/file_replacement.h).
#pragma once

#include "app/command_line.h"

// Opens the input document's file as standard input and starts the result file, when
// the command line names them. In a run over several processes only the process that
// reads the input and writes the result (`opens_files`) opens them, and a failure ends
// every process. Ends the process with a message when a file cannot be opened.
void open_named_files(const CommandLine& line, bool opens_files);

// After the whole document is out of standard output's buffer: puts the result file in
// place of the old one. Does nothing when the result went to standard output.
void finish_result_file();
