// Cross-correlations and convolutions of two real tracks by the FFT, in double
// precision, for the candidate filter of the best shift search. The results are
// approximations: the filter bounds their error (FFT_CORRELATION_ERROR) and never uses
// them as scores.
//
// Linked with FFTW 3 (GPL-2+): a binary built with this file is distributed under the
// GPL. Plans are made once per size, under a lock, at the first call; executing them
// from any number of threads at once is safe (FFTW's new-array execute functions).
#pragma once

#include "compare/filter_steps.h"

// Correlation sizes are powers of two and some three times powers of two, from 16 up to
// this one: two tracks of up to 1024 values correlate over 2047 shifts.
constexpr int LARGEST_CORRELATION_SIZE = 2048;

// A generous bound on the error of one correlation value, relative to the product of
// the two inputs' Euclidean norms: |computed - exact| <= FFT_CORRELATION_ERROR *
// ||x||_2 * ||y||_2 at every shift. For a size N FFT whose butterflies are each
// stable, the computed transform is within g = log2(N) * eta of the exact one in the
// 2-norm, eta a few units in the last place of double (2^-53) when the twiddle factors
// are accurate. Carrying this through the two forward transforms, the products of the
// spectra and the inverse transform gives at most about 3 * g * sqrt(n) * ||x|| * ||y||
// for tracks of n <= 1024 values: with N <= 2048, eta = 10 * 2^-53, that is 1.3e-12.
// 2^-30 (9.3e-10) leaves a margin of 700 for the library's other radices and
// algorithms; the tests measure the actual error against this bound.
constexpr double FFT_CORRELATION_ERROR = 0x1p-30;

// The smallest size (at least 16) at which the correlation of tracks of lenX and lenY
// values holds the overlap sums at the shifts first ... last unwrapped. The value at s
// collects the sums at every shift s' = s modulo the size, and all but s itself are
// empty when size >= lenY - first and size >= last + lenX, first and last clamped to
// the shifts at which the tracks overlap (-lenX < s < lenY): at most lenX + lenY - 1.
// The convolution at the same size holds the sums against y reversed at those shifts.
int correlation_size(int lenX, int lenY, int first, int last);

// The spectrum of a track's values zero-padded to `size` (a correlation size),
// size / 2 + 1 complex bins as interleaved pairs.
struct Spectrum {
    int size = 0;
    double* bins = nullptr;  // 2 * (LARGEST_CORRELATION_SIZE / 2 + 2) doubles, aligned for the FFT
};
Spectrum make_spectrum();  // storage from the FFT allocator, released by free_spectrum
void free_spectrum(Spectrum& spectrum);

// Fills spectrum with the transform of values[0 ... len - 1] at the given size.
void spectrum_of(const double* values, int len, int size, Spectrum& spectrum);

// out[k] = sum over i of x[i] * y[(i + k) mod size] for k = 0 ... size - 1, from the
// spectra of x and y of one size; so for tracks that fit the size, the sum over the
// overlap at shift s (x[i] facing y[i + s]) is out[s] for s >= 0 and out[s + size]
// for s < 0. out has room for LARGEST_CORRELATION_SIZE doubles and is aligned like
// the spectra (allocate it with make_correlation_buffer).
void correlate_spectra(const FilterSteps& steps, const Spectrum& x, const Spectrum& y, double* out);
// out[k] = sum over i of x[i] * y[(k - i) mod size], the same way: for tracks that fit
// the size, the sum over the overlap at shift s of x against y reversed (x[i] facing
// y[lenY - 1 - i - s]) is out[lenY - 1 - s]. The error bound is the correlation's.
void convolve_spectra(const FilterSteps& steps, const Spectrum& x, const Spectrum& y, double* out);
// The same from two spectra of one size kept in single precision (kept_spectrum.h),
// every value times factor: the correlation (conjugate) or the convolution.
void combine_kept_spectra(const FilterSteps& steps, const float* x, const float* y, int size, bool conjugate,
                          double factor, double* out);
double* make_correlation_buffer();
void free_correlation_buffer(double* buffer);
