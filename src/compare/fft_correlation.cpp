#include "compare/fft_correlation.h"

#include <fftw3.h>

#include <mutex>

#include "core/run_state.h"

namespace {

// The powers of two and the three times powers of two whose transforms, with the plans
// FFTW estimates, were faster than those of the next power of two (bench_kernels
// "filter/fft/size:N"; 96, 768 and 1536 were slower).
constexpr int SIZE_COUNT = 12;
constexpr int SIZES[SIZE_COUNT] = {16, 24, 32, 48, 64, 128, 192, 256, 384, 512, 1024, 2048};
static_assert(SIZES[SIZE_COUNT - 1] == LARGEST_CORRELATION_SIZE, "the sizes end at the largest");
// One bin more than the largest size has: the products run over pairs of bins.
constexpr int BIN_DOUBLES = 2 * (LARGEST_CORRELATION_SIZE / 2 + 2);

double* zeroed_bins() {
    double* bins = fftw_alloc_real(BIN_DOUBLES);
    for (int k = 0; k < BIN_DOUBLES; ++k) bins[k] = 0.0;
    return bins;
}

struct PlanPair {
    fftw_plan forward = nullptr;   // real -> half spectrum
    fftw_plan backward = nullptr;  // half spectrum -> real, unnormalised
};

PlanPair plans[SIZE_COUNT];
std::once_flag plans_made;

// The index of the smallest size that is at least `least`.
int step_of(int least) {
    int step = 0;
    while (step + 1 < SIZE_COUNT && SIZES[step] < least) ++step;
    return step;
}

// FFTW's planner is not reentrant: every plan is made once, before any is executed.
// FFTW_ESTIMATE chooses by a model, not by timing, so the plans (and so the filter's
// candidate sets) are the same on every run; new-array execution needs arrays aligned
// as the planning ones, which fftw_malloc gives.
void make_plans() {
    double* real = fftw_alloc_real(LARGEST_CORRELATION_SIZE);
    fftw_complex* half = fftw_alloc_complex(LARGEST_CORRELATION_SIZE / 2 + 1);
    for (int step = 0; step < SIZE_COUNT; ++step) {
        const int n = SIZES[step];
        plans[step].forward = fftw_plan_dft_r2c_1d(n, real, half, FFTW_ESTIMATE);
        plans[step].backward = fftw_plan_dft_c2r_1d(n, half, real, FFTW_ESTIMATE);
    }
    fftw_free(real);
    fftw_free(half);
}

const PlanPair& plans_for(int size) {
    std::call_once(plans_made, make_plans);
    return plans[step_of(size)];
}

// Per-thread staging for the transforms' inputs (the backward transform overwrites its
// input, and the forward one wants the zero padding in place).
struct Staging {
    double* real = fftw_alloc_real(LARGEST_CORRELATION_SIZE);
    double* product = zeroed_bins();
    ~Staging() {
        fftw_free(real);
        fftw_free(product);
    }
};
thread_local Staging staging;
[[maybe_unused]] const bool registered =
    register_run_state("compare/fft_correlation: per-thread staging; the plans", nullptr);

}  // namespace

int correlation_size(int lenX, int lenY, int first, int last) {
    const int from = first > 1 - lenX ? first : 1 - lenX;
    const int to = last < lenY - 1 ? last : lenY - 1;
    const int below = lenY - from, above = to + lenX;
    return SIZES[step_of(below > above ? below : above)];
}

Spectrum make_spectrum() { return {0, zeroed_bins()}; }

void free_spectrum(Spectrum& spectrum) {
    fftw_free(spectrum.bins);
    spectrum = {};
}

double* make_correlation_buffer() { return fftw_alloc_real(LARGEST_CORRELATION_SIZE); }
void free_correlation_buffer(double* buffer) { fftw_free(buffer); }

void spectrum_of(const double* values, int len, int size, Spectrum& spectrum) {
    double* real = staging.real;
    for (int k = 0; k < len; ++k) real[k] = values[k];
    for (int k = len; k < size; ++k) real[k] = 0.0;
    spectrum.size = size;
    fftw_execute_dft_r2c(plans_for(size).forward, real, reinterpret_cast<fftw_complex*>(spectrum.bins));
}

namespace {

// The inverse transform of the product, scaled by 1 / size to undo the unnormalised
// inverse (exact for a power of two; for three times one, a rounding relative 2^-53
// in each bin, far inside the bound on the error).
void inverse_of_product(const FilterSteps& steps, const Spectrum& x, const Spectrum& y, bool conjugate, double* out) {
    const int size = x.size;
    double* product = staging.product;
    steps.multiply_spectra(x.bins, y.bins, size / 2 + 1, conjugate, 1.0 / size, product);
    fftw_execute_dft_c2r(plans_for(size).backward, reinterpret_cast<fftw_complex*>(product), out);
}

}  // namespace

// conj(X) * Y is the transform of the correlation, X * Y that of the convolution.
void correlate_spectra(const FilterSteps& steps, const Spectrum& x, const Spectrum& y, double* out) {
    inverse_of_product(steps, x, y, true, out);
}

void convolve_spectra(const FilterSteps& steps, const Spectrum& x, const Spectrum& y, double* out) {
    inverse_of_product(steps, x, y, false, out);
}

void combine_kept_spectra(const FilterSteps& steps, const float* x, const float* y, int size, bool conjugate,
                          double factor, double* out) {
    double* product = staging.product;
    steps.multiply_kept_spectra(x, y, size / 2 + 1, conjugate, 1.0 / size * factor, product);
    fftw_execute_dft_c2r(plans_for(size).backward, reinterpret_cast<fftw_complex*>(product), out);
}
