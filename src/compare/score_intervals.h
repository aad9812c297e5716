// Intervals that hold the plain kernel's scores at every shift of a search, from FFT
// cross-correlations and prefix sums in double precision: the candidate filter of the
// best shift search reads them, never as scores. score_intervals.cpp proves the bounds.
#pragma once

#include "compare/filter_steps.h"
#include "compare/kept_spectrum.h"
#include "compare/search_track.h"

// Per-shift sums over the track pairs of one side of a search (direct or mirrored),
// element k for shift first + k: the approximations of the track scores, the bounds
// on their errors, and the bounds on their magnitudes. Where the caller knows how many
// pairs the side holds (pairs), adding the last of them closes the sums: approx then
// holds each shift's upper end, and lower_end the greatest lower end.
struct IntervalSums {
    double* approx;
    double* error;
    double* magnitude;
    int pairs = 0;  // 0: not known, the sums stay open
    int added = 0;  // none yet: the first pair sets the sums, so they need no clearing
    double lower_end = 0.0;
    bool closed() const { return added > 0 && added == pairs; }
};

// Adds to *direct the approximation and error bound of calcTrkScore(A, *B, s, normType,
// scoreType) of the tracks the views stand for, for s = first ... first + count - 1, and to *mirrored those against
// *mirroredB; either side may be left out (null). scoreType must be 0 ... 3 and the
// shifts within +-1025. False (with the sums partly added) when the pair cannot be
// bounded: a value, a divisor or a standardised value that is not finite, or values so
// large that a score could overflow. keptA and keptB, where given, are the kept spectra
// of A and of B (the direct track, whose mirror_reverses tells whether the mirrored
// side may use it) for scoreType: a side whose two are kept at one size that holds its
// shifts transforms nothing.
bool add_track_intervals(const FilterSteps& steps, const SearchTrack& A, const SearchTrack* B, IntervalSums* direct,
                         const SearchTrack* mirroredB, IntervalSums* mirrored, int first, int count, int normType,
                         int scoreType, const KeptSpectrum* keptA = nullptr, const KeptSpectrum* keptB = nullptr);

// The size at which a track of len values (at least 1) keeps its spectrum: that of its
// correlation with a track of the same length over the shifts minCommon admits (every
// shift where it admits none). Two tracks that keep theirs at one size S correlate
// within it wherever their pair needs no more than S; a search checks.
int kept_spectrum_size(int len, float minCommon);
// The kept spectrum of the track for scoreType 0 ... 3 at `size`, a correlation size of
// at least the track's length, in bins (kept_spectrum_floats(size) floats); its
// mirror_reverses is left false.
KeptSpectrum make_kept_spectrum(const FilterSteps& steps, const SearchTrack& track, int scoreType, int size,
                                float* bins);
// Whether `mirrored` holds direct's values reversed, bit for bit, with the same average
// and deviation (KeptSpectrum::mirror_reverses).
bool is_mirror_of(const SearchTrack& mirrored, const SearchTrack& direct);

// Of open sums, after their track pairs were added (sums without pairs hold nothing
// yet: every score of a side without pairs is 0): the interval [lo[k], hi[k]] that holds
// the sequence score calcSeqScore computes at shift first + k (its track scores summed
// in track order in single precision). lo and hi may be the sums' approx and error arrays.
void sequence_intervals(const IntervalSums& sums, int count, double* lo, double* hi);

// The greatest lower end of those intervals, or start where it is greater (NaN skipped),
// without storing them; of open or closed sums.
double greatest_lower_end(const FilterSteps& steps, const IntervalSums& sums, int count, double start);
// The k, increasing, whose interval's upper end reaches M, into candidate (room for
// count); their number.
int shifts_reaching(const FilterSteps& steps, const IntervalSums& sums, int count, double M, int* candidate);
