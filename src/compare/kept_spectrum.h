// The spectra a run keeps for every track it searches, made once when the track is
// complete (cluster/search_track_store.h) from the track's values as every search
// prepares them, less the pair's divisor: the raw values for styles 0 to 2 (styles 1
// and 2 divide by D, which enters the correlation as the factor 1 / D^2), the
// standardised values for style 3. A search of two kept tracks is then one product of
// their spectra and one inverse transform; the mirrored side reads the convolution
// with the direct track's spectrum. They are kept in single precision, scaled by a
// power of two so that no bin overflows or loses its bits below the normal range:
// half the memory and the memory traffic of double, for an error that the intervals
// bound (score_intervals.cpp).
#pragma once

#include <cstdint>

struct KeptSpectrum {
    const float* bins = nullptr;  // none: not kept; the run's store owns them
    uint16_t size = 0;            // a correlation size
    int16_t exponent = 0;         // the bins are the spectrum's times 2^-exponent
    // The mirrored copy's values are the track's reversed, bit for bit, with the same
    // average and deviation: its prepared values are the track's reversed.
    bool mirror_reverses = false;
    // For styles 0 and 3, whose prepared values do not depend on the pair, what the
    // bounds read of the track as a search's second one (prepare_totals), made with
    // the spectrum: a search then prepares nothing of it. The mirrored copy's are the
    // same but for the order of the sum's additions, which the bounds allow.
    bool has_totals = false;
    bool bounded = false;
    double largest = 0;
    double total = 0;  // the sum of the prepared values' squares
    double norm = 0;
    // For style 1, which divides by the pair's D before squaring: the raw values'
    // largest magnitude (not finite where a value is not) and the sum of their squares,
    // from which a search derives the prepared totals within a bound of its own.
    bool has_raw_totals = false;
    float raw_largest = 0;
    double raw_total = 0;
};

// Floats a kept spectrum of the size takes: its size / 2 + 1 bins and one more (the
// products read them in pairs), rounded to 64 bytes.
constexpr int kept_spectrum_floats(int size) { return (2 * (size / 2 + 2) + 15) / 16 * 16; }

// Per Track position (as the pools), for the style they were made for.
struct KeptSpectra {
    int style = -1;
    const KeptSpectrum* of = nullptr;
};
