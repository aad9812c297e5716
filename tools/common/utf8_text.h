// Text the side tools write is valid UTF-8 whatever the document held: the parser hands
// a lone surrogate escape such as "\ud800" on as its three-byte form, and a document
// may hold raw bytes that form no character.
#pragma once

#include <string>
#include <string_view>

// `text` with every ill-formed piece replaced by U+FFFD: one for each encoded surrogate,
// one for each longest start of a sequence that does not complete (as Unicode recommends).
std::string valid_utf8(std::string_view text);

// True when `text` is valid UTF-8 already.
bool is_valid_utf8(std::string_view text);
