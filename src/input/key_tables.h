// The keys the reader knows at each level and what their numbers set.
#pragma once

#include "json/json_parser.h"

// A number (integer or float event) arriving at the current level under s_Key.
void read_number(int event, const JsonValue& value);
// A string arriving at the current level under s_Key.
void read_string(const JsonValue& value);
