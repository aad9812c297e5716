/*
 * Makes track views that borrow the record's values, so the record must outlive them, and forms
 * divisors from two views' statistics.
 */
#include "compare/search_track.h"

#include "compare/similarity.h"

SearchTrack search_track_of(const Track& track) {
    return SearchTrack{track.trk, track.avg, track.sum, track.max, track.deviation, track.trk_len, track.active};
}

float divisor_of_views(const SearchTrack& A, const SearchTrack& B, int normType) {
    return divisor_of_statistics({A.avg, B.avg, A.sum, B.sum, A.max, B.max}, normType);
}
