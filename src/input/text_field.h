// Copying decoded text into the fixed-capacity text fields of the records.
#pragma once

#include <cstddef>

// The number of bytes of `text` (of `length` bytes) that a field of `capacity` bytes
// keeps: the text up to its first zero byte, cut at the capacity. A cut never splits a
// UTF-8 character: it falls before the character that does not fit whole, so the
// result document stays valid UTF-8. ASCII text is cut exactly at the capacity.
size_t kept_text_length(const char* text, size_t length, size_t capacity);

// Fills the field with the kept text and zero bytes after it.
void store_text_field(char* field, size_t capacity, const char* text, size_t length);
