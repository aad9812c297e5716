// The input document reader: the JSON parser's event callback.
#pragma once

#include "json/json_parser.h"

// Turns one parser event into settings, counts, pools and records. Always returns
// non-zero (go on); every error of the document ends the process with its message.
int parse_json(void* context, int event, const JsonValue* value);
