/*
 * Ends the process unless a weight is a whole number within the merge's range, quoting the table
 * cell if there is one and the number itself otherwise.
 */
#include <cmath>

#include "cell_text.h"
#include "core/fatal.h"
#include "output_file.h"
#include "profile_set.h"

void check_weight(float weight, const std::string& place, const std::string* cell) {
    char buffer[32];
    const std::string shown = cell != nullptr ? shown_cell(*cell) : std::string(shortest_float(weight, buffer));
    // NaN differs from itself and so fails here; infinity equals its truncation and is caught by
    // the range test below.
    if (weight != std::trunc(weight)) {
        fatal("Error: %s: weight %s is not a whole number (the merge counts weights as whole numbers)\n",
              place.c_str(), shown.c_str());
    }
    if (weight < LEAST_WEIGHT || weight > MOST_WEIGHT) {
        fatal("Error: %s: weight %s is beyond the merge's 16-bit range (-32768 to 32767)\n", place.c_str(),
              shown.c_str());
    }
}
