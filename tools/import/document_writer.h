// Writes the input document of aligncluster for a set of profiles.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "output_file.h"
#include "profile_set.h"

// The counts first (the tool needs them before the sequences), then the settings given
// (key and number text), then one sequence per line. Values are written in their
// shortest form that reads back to the same single-precision number; missing weights
// are written 1.
void write_input_document(OutputFile& out, const ProfileSet& profiles,
                          const std::vector<std::pair<std::string, std::string>>& settings);
