// Base64 text (RFC 4648, with padding) of bytes, written piece by piece so that tens of
// megabytes of values never sit in memory twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class OutputFile;

// The base64 text of `count` bytes.
std::string base64_text(const uint8_t* bytes, size_t count);

// Writes the base64 text of `count` bytes to `out`.
void put_base64(OutputFile& out, const uint8_t* bytes, size_t count);
