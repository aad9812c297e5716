// Numbers given as option values on the command lines of the import and export tools:
// the whole argument must be the number, or the tool stops with a message naming the
// option.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

int64_t whole_number_argument(const std::string& option, const std::string& text);
double decimal_argument(const std::string& option, const std::string& text);
// A comma-separated list of whole numbers, such as 34,31.
std::vector<int64_t> whole_number_list_argument(const std::string& option, const std::string& text);
