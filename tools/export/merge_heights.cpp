#include "merge_heights.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Children stand before their cluster, so one pass in document order sees every
// child's final height before its parent's.
std::vector<double> lifted_heights(const ResultModel& tree, const std::vector<double>& heights) {
    std::vector<double> lifted = heights;
    for (const int64_t p : tree.clusters) {
        const ResultSequence& s = tree.sequences[p];
        lifted[p] = std::max({lifted[p], lifted[s.ss1], lifted[s.ss2]});
    }
    return lifted;
}

std::vector<double> monotonic_heights(const ResultModel& tree, const std::vector<double>& heights) {
    std::vector<double> rising = heights;
    double before = -std::numeric_limits<double>::infinity();
    for (const int64_t p : tree.clusters) {
        double& h = rising[static_cast<size_t>(p)];
        const double above = std::nextafter(before, std::numeric_limits<double>::infinity());
        // Past the greatest double a tie has to stay a tie.
        if (h < above) h = std::isfinite(above) ? above : before;
        before = h;
    }
    return rising;
}
