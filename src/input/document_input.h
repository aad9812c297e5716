// Reading the input document from standard input through the JSON parser.
#pragma once

// Feeds standard input to the parser, with parse_json as its callback, until its end
// or a zero byte; the reader acts on every event on the way. Ends the process with
// status 1 on a syntax error (with the offset of the rejected byte), on an incomplete
// document and on a failed read.
void read_input_document();
