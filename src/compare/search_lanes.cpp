// The lanes strategy: short pairs gathered into vectors of lanes for the instruction
// set's lane search, one pair per lane.
#include <cstdint>

#include "compare/lane_batch.h"

LaneBatch::LaneBatch(const SearchContext& context) : context_(context), lanes_(context.set.lanes) {
    group_.usemirroring = context.settings.usemirroring;
}

void LaneBatch::flush() {
    if (group_.lanes == 0) return;
    ScoreEntry results[MOST_LANES];
    const SearchSettings& settings = context_.settings;
    const uint32_t written = context_.set.lane_search(group_, settings.normType, settings.scoreType, results);
    for (int l = 0; l < group_.lanes; ++l) {
        // Bit l set means lane l's result holds: with three lanes and written = 5, lanes 0 and 2
        // are copied and lane 1 goes to the scan.
        if (written >> l & 1u) {
            *out_[l] = results[l];
            continue;
        }
        PairSearch search = pair_search(context_.data, settings.minCommon, pairs_[l].first, pairs_[l].second, out_[l]);
        // The scan declines no search, so its returned count can be dropped.
        search_scan(&search, 1, context_);
    }
    // Empties the group, so that flushing again returns at once.
    group_.lanes = 0;
}

int search_lanes(PairSearch* searches, int count, const SearchContext& context) {
    LaneBatch batch(context);
    for (int k = 0; k < count; ++k) batch.add(searches[k]);
    // Pairs still gathered get their results here; without it their outs would stay unwritten.
    batch.flush();
    return 0;
}
