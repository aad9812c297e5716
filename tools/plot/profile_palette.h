// Colours that tell the chosen clusters' profiles apart.
#pragma once

#include <cstddef>

inline const char* profile_colour(size_t k) {
    static const char* const colours[] = {"#d62728", "#1f77b4", "#2ca02c", "#ff7f0e",
                                          "#9467bd", "#8c564b", "#e377c2", "#17becf"};
    return colours[k % (sizeof colours / sizeof colours[0])];
}
