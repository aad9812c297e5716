// The candidate filter's vector steps, which each instruction set's record provides
// built for its processor features (filter_body.inc): the preparation of a track's
// values, a pair's intervals at every shift, the search of the candidates and the
// spectra's products. Every build does the same operations element by element, so they
// give the same bits.
#pragma once

struct IntervalSums;
struct PairShifts;
struct PreparedTrack;
struct SearchTrack;

struct FilterSteps {
    // The style's values of in[0 ... len - 1] into p (values, prefix sums of squares,
    // norm, largest magnitude, whether bounded); p's other fields untouched.
    void (*prepare_values)(const float* in, int len, int style, const float* parameters, PreparedTrack& p);
    // The same without the values, and but for style 2 without the prefix sums but the
    // whole sum (squares[0] and squares[len]): all the bounds read of a track whose
    // spectrum is kept.
    void (*prepare_totals)(const float* in, int len, int style, const float* parameters, PreparedTrack& p);
    // Adds one track pair's approximations and error bounds at the shifts first ...
    // first + count - 1 to sums (the first pair sets them; the last of sums.pairs
    // closes them), c holding their correlation at the given size, within c_error of
    // the exact one at every shift.
    void (*add_pair)(const PreparedTrack& x, const PreparedTrack& y, const double* c, int size, double c_error,
                     int first, int count, int style, float D, IntervalSums& sums);
    double (*greatest_lower_end)(const IntervalSums& sums, int count, double start);
    int (*shifts_reaching)(const IntervalSums& sums, int count, double M, int* candidate);
    // product = conj(p) * q (conjugate) or p * q, times scale, over `bins` complex bins.
    void (*multiply_spectra)(const double* p, const double* q, int bins, bool conjugate, double scale,
                             double* product);
    // The same from spectra kept in single precision.
    void (*multiply_kept_spectra)(const float* p, const float* q, int bins, bool conjugate, double scale,
                                  double* product);
    // The candidates' exact scores: out[i] = calcTrkScore(A, B, shifts[i], normType,
    // scoreType) of the tracks the views stand for, bit for bit, at count increasing
    // shifts within +-1025 (the kernel's track scores, the shifts' chains of additions
    // interleaved).
    void (*score_shifts)(const SearchTrack& A, const SearchTrack& B, const int* shifts, int count, int normType,
                         int scoreType, float* out);
    // The same for pairs[0 ... count - 1], each pair's shifts into its out: the windows
    // of several pairs share a block, so that their chains of additions overlap.
    void (*score_pairs)(const PairShifts* pairs, int count, int normType, int scoreType);
};
