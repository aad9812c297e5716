// Reading the input document from standard input through the JSON parser.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include "json/json_parser.h"

// The parser as the run sets it up: at most 19 arrays and objects open, comments
// allowed, floats as text, and enough of a string for the longest text field
// (128 bytes) and the byte after it.
constexpr int DOCUMENT_PARSER_DEPTH = 20;
constexpr size_t DOCUMENT_PARSER_TEXT_BYTES = 256;
JsonConfig document_parser_config(JsonCallback callback, void* context);

// Feeds standard input to the parser, with parse_json as its callback, until its end
// or a zero byte; the reader acts on every event on the way. Ends the process with
// status 1 on a syntax error (with the offset of the rejected byte), on an incomplete
// document and on a failed read.
void read_input_document();

// The same with the bytes of standard input delivered by read_block, which behaves as
// read(2) on standard input does: the bytes placed, 0 at the end, -1 with errno set.
using InputBlockReader = ssize_t (*)(char* block, size_t capacity);
void read_input_document(InputBlockReader read_block);

// The same for a document held in memory, for harnesses that run the tool in-process.
void read_document_text(const char* text, size_t length);
