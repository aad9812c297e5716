// Text of a table as it reaches messages and the document: a cell shown in a message,
// and the check that an identifier or a name is UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A cell as a message quotes it: control characters and bytes that are not UTF-8 as
// escapes (\r, \n, \t, \0, \xHH), and a cell longer than a few dozen bytes cut with
// "..." so that the message stays one short line.
std::string shown_cell(std::string_view cell);

// The place (from 0) of the first byte that is not part of well-formed UTF-8 (shortest
// forms, no surrogates, at most U+10FFFF), or std::string_view::npos.
size_t first_invalid_utf8(std::string_view text);

// A UTF-8 byte order mark, which some programs write at the start of a text file.
constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

// Ends the process with a message when `text` (the `what` at `place`, such as
// "identifier" at "t.csv, line 3, column 1") is not well-formed UTF-8: the document
// and every reader of it take text as UTF-8.
// `remedy` ends the message.
void check_utf8(const std::string& text, const char* what, const std::string& place,
                const char* remedy = "convert the file's encoding to UTF-8");
