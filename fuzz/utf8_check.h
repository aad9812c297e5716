// Well-formed UTF-8, checked apart from the tools' own code: shortest forms, no
// surrogates, nothing above U+10FFFF. The fuzz targets hold what the tools write to it.
#pragma once

#include <string_view>

bool is_utf8(std::string_view text);
