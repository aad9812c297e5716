#include "compare/fft_correlation.h"

#include <fftw3.h>

#include <mutex>

namespace {

constexpr int SMALLEST_SIZE = 16;
constexpr int SIZE_STEPS = 8;  // 16, 32, ..., 2048
constexpr int BIN_DOUBLES = 2 * (LARGEST_CORRELATION_SIZE / 2 + 1);

struct PlanPair {
    fftw_plan forward = nullptr;   // real -> half spectrum
    fftw_plan backward = nullptr;  // half spectrum -> real, unnormalised
};

PlanPair plans[SIZE_STEPS];
std::once_flag plans_made;

int step_of(int size) {
    int step = 0;
    while ((SMALLEST_SIZE << step) < size) ++step;
    return step;
}

// FFTW's planner is not reentrant: every plan is made once, before any is executed.
// FFTW_ESTIMATE chooses by a model, not by timing, so the plans (and so the filter's
// candidate sets) are the same on every run; new-array execution needs arrays aligned
// as the planning ones, which fftw_malloc gives.
void make_plans() {
    double* real = fftw_alloc_real(LARGEST_CORRELATION_SIZE);
    fftw_complex* half = fftw_alloc_complex(LARGEST_CORRELATION_SIZE / 2 + 1);
    for (int step = 0; step < SIZE_STEPS; ++step) {
        const int n = SMALLEST_SIZE << step;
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
    double* product = fftw_alloc_real(BIN_DOUBLES);
    ~Staging() {
        fftw_free(real);
        fftw_free(product);
    }
};
thread_local Staging staging;

}  // namespace

int correlation_size(int lenX, int lenY) {
    int size = SMALLEST_SIZE;
    while (size < lenX + lenY - 1) size *= 2;
    return size;
}

Spectrum make_spectrum() { return {0, fftw_alloc_real(BIN_DOUBLES)}; }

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

void correlate_spectra(const Spectrum& x, const Spectrum& y, double* out) {
    const int size = x.size;
    const double* p = x.bins;
    const double* q = y.bins;
    double* product = staging.product;
    // conj(X) * Y is the transform of the correlation; 1 / size undoes the unnormalised
    // inverse (a power of two: exact).
    const double scale = 1.0 / size;
    for (int k = 0; k <= size / 2; ++k) {
        const double re = p[2 * k] * q[2 * k] + p[2 * k + 1] * q[2 * k + 1];
        const double im = p[2 * k] * q[2 * k + 1] - p[2 * k + 1] * q[2 * k];
        product[2 * k] = re * scale;
        product[2 * k + 1] = im * scale;
    }
    fftw_execute_dft_c2r(plans_for(size).backward, reinterpret_cast<fftw_complex*>(product), out);
}
