// The floating-point numbers of a result document, found by the member that holds them
// ("cuts", "minCommon", "distance", and the elements of "trk" and "weight"): read out
// in document order, or written anew in either form the tool writes. Every other byte
// of the document stays as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "output/json_emit.h"  // NumberFormat: the two forms the result writer has

// The numbers as single-precision values, NaN for "null". Throws std::invalid_argument
// for a number that does not read as one.
std::vector<float> result_document_floats(std::string_view document);

// The document with its numbers replaced, in order, by `floats` written in `form`; a
// value that is not finite is "null". Throws std::invalid_argument unless the document
// holds exactly `count` numbers.
std::string result_document_with_floats(std::string_view document, const float* floats, size_t count,
                                        NumberFormat form);

// One value in `form`, appended to `text`; "null" when not finite. A negative zero keeps
// its sign in the exact form as "-0.0": the integer "-0" would read as +0.
void append_number(std::string& text, float value, NumberFormat form);
