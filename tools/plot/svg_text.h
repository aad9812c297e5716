// Small pieces of SVG text: numbers for coordinates and escaped text.
#pragma once

#include <string>

// A coordinate or value with at most `decimals` digits after the point, trailing zeros
// dropped ("12", "0.25", "-3.5").
std::string num(double value, int decimals = 2);

// A value with exactly `decimals` digits after the point, for tick labels that share
// one precision ("0.50", "1.00"); never "-0".
std::string fixed_decimals(double value, int decimals);

// Text with &, <, > and the quotation marks escaped, for element content and attributes;
// bytes that are not well-formed UTF-8, control characters and the other characters
// XML forbids (U+FFFE, U+FFFF) become replacements.
std::string xml_escape(const std::string& text);

// Characters of UTF-8 text (continuation bytes not counted).
size_t text_characters(const std::string& text);

// The text cut after `max_characters` characters, with an ellipsis, so that labels keep
// their column.
std::string shorten_text(const std::string& text, size_t max_characters);
