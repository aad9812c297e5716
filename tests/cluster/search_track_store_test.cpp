// The input sequences' spectra are made on a team: every kept spectrum must be the one
// made track by track on the calling thread, bit for bit, whatever the team.
#include "cluster/search_track_store.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstring>
#include <vector>

#include "cluster/random_pools.h"
#include "cluster/run_steps.h"
#include "compare/kept_spectrum.h"
#include "core/state.h"

namespace {

struct Kept {
    KeptSpectrum spectrum;
    std::vector<float> bins;
};

// The kept spectra of the input sequences after `record` fills the store.
template <typename Record>
std::vector<Kept> kept_spectra(int32_t n, Record record) {
    SearchTrackStore store;
    EXPECT_TRUE(store.reserve(2 * int64_t{n}, trackcount, usemirroring != 0));
    record(store);
    const KeptSpectra* spectra = store.search_tracks().spectra;
    std::vector<Kept> kept;
    if (spectra == nullptr) return kept;
    for (int64_t p = 0; p < int64_t{n} * trackcount; ++p) {
        const KeptSpectrum& s = spectra->of[p];
        const int floats = s.bins != nullptr ? kept_spectrum_floats(s.size) : 0;
        kept.push_back({s, std::vector<float>(s.bins, s.bins + floats)});
    }
    return kept;
}

TEST(SearchTrackStore, InputSpectraOnATeamAreTheOnesMadeOneByOne) {
    // Long tracks, so that the transforms are worth a team; lengths that differ (sizes
    // of their own), empty-looking small ones, integer values (zeros), mirroring.
    const RunCase cases[] = {
        {"long, one track", 100, 1, 700, 1024, 0, 1, false},
        {"several tracks, mirrored", 100, 3, 1, 1024, 1, 0, true},
        {"standardised, mirrored", 100, 2, 300, 1024, 1, 3, false},
        {"widened", 100, 2, 500, 1024, 0, 2, true},
    };
    omp_set_num_threads(4);
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        fill_pools(c, 11);
        prepare_run(c.n);
        const std::vector<Kept> alone = kept_spectra(c.n, [&](SearchTrackStore& store) {
            for (int32_t x = 0; x < c.n; ++x) store.record_sequence(x);
        });
        const std::vector<Kept> team = kept_spectra(c.n, [&](SearchTrackStore& store) { store.record_inputs(c.n); });
        ASSERT_EQ(alone.size(), team.size());
        ASSERT_FALSE(alone.empty());
        for (size_t p = 0; p < alone.size(); ++p) {
            SCOPED_TRACE(p);
            EXPECT_EQ(alone[p].spectrum.size, team[p].spectrum.size);
            EXPECT_EQ(alone[p].spectrum.exponent, team[p].spectrum.exponent);
            EXPECT_EQ(alone[p].spectrum.mirror_reverses, team[p].spectrum.mirror_reverses);
            ASSERT_EQ(alone[p].bins.size(), team[p].bins.size());
            EXPECT_EQ(std::memcmp(alone[p].bins.data(), team[p].bins.data(), sizeof(float) * alone[p].bins.size()), 0);
        }
    }
    reset_state();
}

}  // namespace
