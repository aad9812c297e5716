// One track's values as the kernel of a style forms them, with what the interval
// bounds need, and the spectrum of the values at the last size asked for.
#pragma once

#include "compare/fft_correlation.h"
#include "core/records.h"

struct PreparedTrack {
    double values[MAX_TRACK_LENGTH];
    double squares[MAX_TRACK_LENGTH + 1];  // prefix sums: squares[k] = sum of values[0 ... k-1]^2
    int len = 0;
    double norm = 0;  // sqrt(squares[len])
    bool bounded = false;  // every value finite and within LARGEST_VALUE
    double largest = 0;
    // A bound on how far squares[len] may lie from the sum of the values' squares
    // beyond the prefix sums' own error: 0 but for a track whose total was derived from
    // its raw values' (a kept style 1 track, score_intervals.cpp).
    double total_error = 0;
    Spectrum spectrum = make_spectrum();
    // What the values were prepared from, so that a later search with the same track
    // (a row of searches shares its first sequence, a merge's rescoring the cluster)
    // reuses them and their spectrum.
    const float* source = nullptr;
    int style = -1;
    float parameters[2] = {0, 0};
    float raw[MAX_TRACK_LENGTH];
    unsigned long used = 0;  // when it was last asked for

    PreparedTrack() = default;
    PreparedTrack(const PreparedTrack&) = delete;
    PreparedTrack& operator=(const PreparedTrack&) = delete;
    ~PreparedTrack() { free_spectrum(spectrum); }
};
