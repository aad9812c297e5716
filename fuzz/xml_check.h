// A small checker of XML well-formedness, for the fuzz target of the plotting program:
// every SVG it writes must parse. It accepts the XML that the plot writes (a
// declaration, elements, attributes, character data, the five predefined entities and
// character references, comments) and rejects what the plot never writes (document
// types, CDATA sections, processing instructions after the declaration, names that are
// not ASCII), so it is stricter than XML but never laxer.
#pragma once

#include <string>

// True when `text` is well-formed; otherwise false with the reason and byte offset in
// `why`.
bool xml_well_formed(const std::string& text, std::string& why);
