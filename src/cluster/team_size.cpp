#include "cluster/team_size.h"

#include <omp.h>

#include "core/state.h"

namespace {

// Work that keeps one more thread of a team busy long enough to pay for starting it.
constexpr double NANOSECONDS_PER_THREAD = 250000.0;
// Work that pays for waking the merge loop's team, whose helpers wait spinning.
constexpr double NANOSECONDS_TO_WAKE_TEAM = 40000.0;

}  // namespace

int threads_for_work(double nanoseconds) {
    const int most = omp_get_max_threads();
    const double worth = nanoseconds / NANOSECONDS_PER_THREAD;
    if (!(worth >= 2.0)) return 1;  // NaN too
    return worth >= most ? most : static_cast<int>(worth);
}

double search_nanoseconds(int32_t track_length) {
    // A fixed cost plus terms over the shifts and overlaps.
    const double per_track = 60.0 + 0.25 * static_cast<double>(track_length) * track_length;
    return per_track * (trackcount > 0 ? trackcount : 1) * (usemirroring != 0 ? 2 : 1);
}

double pair_searches_nanoseconds(double pairs) { return pairs * search_nanoseconds(longest_track_len); }

bool update_worth_sharing(int32_t searches, int32_t cluster_length) {
    return searches * search_nanoseconds(cluster_length) > NANOSECONDS_TO_WAKE_TEAM;
}
