// Small pieces of SVG text: numbers for coordinates and escaped text.
#pragma once

#include <string>

// A coordinate or value with at most `decimals` digits after the point, trailing zeros
// dropped ("12", "0.25", "-3.5").
std::string num(double value, int decimals = 2);

// Text with &, <, > and the quotation marks escaped, for element content and attributes;
// bytes that are not well-formed UTF-8 and control characters become replacements.
std::string xml_escape(const std::string& text);

// Characters of UTF-8 text (continuation bytes not counted).
size_t text_characters(const std::string& text);

// The text cut after `max_characters` characters, with an ellipsis, so that labels keep
// their column.
std::string shorten_text(const std::string& text, size_t max_characters);
