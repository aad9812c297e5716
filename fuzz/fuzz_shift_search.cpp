// The vectorised best shift search against the plain one that defines the bits, on
// tracks built from arbitrary bytes: any float bit pattern (NaN, infinities,
// subnormals), lengths up to 1024, inactive tracks, every style, normalisation and
// least overlap. Every target this processor runs must give the plain search's score
// bits (any NaN counts as the same), shift and mirrored flag, from the records and from
// the dense views the run searches, and so must the FFT candidate filter, from both and
// from the views with the spectra the run's store keeps, at every length wherever it
// does not decline (tracks of the walk kind are smooth enough for it to narrow the
// search).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "compare/instruction_set.h"
#include "compare/kept_spectrum.h"
#include "compare/score_intervals.h"
#include "compare/shift_search.h"
#include "compare/search_strategy.h"
#include "compare/shift_search_reference.h"
#include "compare/track_stats.h"
#include "core/records.h"
#include "merge/mirroring.h"

namespace {

// Reads the fuzzer's bytes front to back; past the end every read gives 0.
struct ByteReader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    uint8_t byte() { return at < size ? data[at++] : 0; }
    float raw_float() {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits = bits << 8 | byte();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
};

constexpr float LEAST_OVERLAPS[] = {0.2f, 0.0f, 0.5f, 1.0f, 1.5f, -0.3f, -2.0f, -1e30f, 1e30f,
                                    __builtin_nanf(""), __builtin_inff(), -__builtin_inff()};
constexpr int OVERLAP_CHOICES = sizeof LEAST_OVERLAPS / sizeof LEAST_OVERLAPS[0];

// Mostly short tracks, some near the capacity.
int track_length(ByteReader& in) {
    const uint8_t b = in.byte();
    if (b < 200) return b % 48;
    return 1024 - (b - 200) * 8;
}

// Small integers and quarters make scores tie; a marker byte brings any bit pattern.
float track_value(ByteReader& in) {
    const uint8_t b = in.byte();
    if (b >= 0xF0) return in.raw_float();
    if (b >= 0x80) return static_cast<float>(static_cast<int>(b % 13) - 6) * 0.25f;
    return static_cast<float>(static_cast<int>(b % 7) - 3);
}

bool same_bits(float x, float y) {
    uint32_t bx, by;
    std::memcpy(&bx, &x, sizeof bx);
    std::memcpy(&by, &y, sizeof by);
    return (x != x && y != y) || bx == by;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader in{data, size};
    const uint8_t setting_bits = in.byte();
    const int tracks_per_sequence = setting_bits % 3 + 1;
    const int usemirroring = (setting_bits >> 2) & 1;
    const int scoreType = (setting_bits >> 3) % 6 - 1;  // -1 ... 4, beyond the styles on both sides
    const int normType = in.byte() % 5;
    const uint8_t overlap = in.byte();
    const float minCommon = overlap < OVERLAP_CHOICES ? LEAST_OVERLAPS[overlap]
                            : overlap < 128            ? in.raw_float()
                                                       : 0.2f;

    constexpr int SEQUENCES = 2;
    std::vector<Sequence> sequences(SEQUENCES);
    std::vector<Track> tracks(SEQUENCES * tracks_per_sequence);
    std::vector<Track> mirror(tracks.size());
    for (int x = 0; x < SEQUENCES; ++x) {
        Sequence& s = sequences[x];
        s.index = x;
        s.ntracks = tracks_per_sequence;
        s.ss1 = s.ss2 = s.order = -1;
        s.treesize = 1;
        for (int t = 0; t < tracks_per_sequence; ++t) {
            Track& track = tracks[x * tracks_per_sequence + t];
            const uint8_t head = in.byte();
            track.active = head < 230 ? 1 : 0;
            track.trk_len = static_cast<uint16_t>(track_length(in));
            const bool walk = head & 1;  // a mean-reverting walk of the values: few ties
            float previous = 0.0f;
            for (int i = 0; i < track.trk_len; ++i) {
                const float value = track_value(in);
                track.trk[i] = walk ? previous * 0.9f + value * 0.318f : value;
                previous = track.trk[i];
                track.weight[i] = 1.0f;
            }
            track.weight_len = track.trk_len;
            refreshTrackStats(track);
            mirrorTrack(mirror[x * tracks_per_sequence + t], track);
        }
    }

    // The search data as the run keeps them: views whose values are copies.
    std::vector<int32_t> ntracks(SEQUENCES, tracks_per_sequence);
    std::vector<std::vector<float>> copies;
    std::vector<SearchTrack> direct, mirrored;
    for (size_t p = 0; p < tracks.size(); ++p) copies.emplace_back(tracks[p].trk, tracks[p].trk + tracks[p].trk_len);
    for (size_t p = 0; p < mirror.size(); ++p) copies.emplace_back(mirror[p].trk, mirror[p].trk + mirror[p].trk_len);
    for (size_t p = 0; p < tracks.size(); ++p) {
        direct.push_back(search_track_of(tracks[p]));
        direct.back().values = copies[p].data();
        mirrored.push_back(search_track_of(mirror[p]));
        mirrored.back().values = copies[tracks.size() + p].data();
    }
    const SearchTracks views{sequences.data(), tracks.data(), mirror.data(), ntracks.data(), direct.data(),
                             mirrored.data()};

    const SearchSettings settings{minCommon, usemirroring, normType, scoreType};
    const InstructionSet* saved = &search_instruction_set();
    // The spectra as the run's store keeps them, each at the size of its own length.
    const FilterSteps& steps = *runnable_instruction_sets().back()->filter;
    std::vector<std::vector<float>> bins(direct.size());
    std::vector<KeptSpectrum> kept(direct.size());
    for (size_t p = 0; p < direct.size() && scoreType >= 0 && scoreType <= 3; ++p) {
        if (direct[p].length == 0) continue;
        const int kept_size = kept_spectrum_size(direct[p].length, minCommon);
        bins[p].resize(kept_spectrum_floats(kept_size));
        kept[p] = make_kept_spectrum(steps, direct[p], scoreType, kept_size, bins[p].data());
        kept[p].mirror_reverses = is_mirror_of(mirrored[p], direct[p]);
    }
    const KeptSpectra spectra{scoreType, kept.data()};
    SearchTracks kept_views = views;
    kept_views.spectra = &spectra;
    for (const auto& [a, b] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{0, 0}}) {
        ScoreEntry expected{};
        bestScore_reference(sequences.data(), tracks.data(), mirror.data(), &expected, a, b, minCommon,
                            usemirroring, normType, scoreType);
        for (const InstructionSet* target : runnable_instruction_sets()) {
            if (is_plain(*target)) continue;
            set_search_instruction_set(*target);
            const ScoreEntry got = bestScore(SearchTracks::of_records(sequences.data(), tracks.data(), mirror.data()), settings, a, b);
            const ScoreEntry from_views = bestScore(views, settings, a, b);
            for (const ScoreEntry& e : {got, from_views}) {
                if (!same_bits(e.score, expected.score) || e.shift != expected.shift ||
                    e.mirrored != expected.mirrored) {
                    __builtin_trap();
                }
            }
        }
        const InstructionSet& widest = *runnable_instruction_sets().back();
        ScoreEntry filtered[3] = {{1.0f, 99, 7}, {1.0f, 99, 7}, {1.0f, 99, 7}};
        const SearchTracks records = SearchTracks::of_records(sequences.data(), tracks.data(), mirror.data());
        const FilterOutcome outcomes[3] = {
            filter_search(pair_search(records, minCommon, a, b, &filtered[0]), {records, settings, widest}),
            filter_search(pair_search(views, minCommon, a, b, &filtered[1]), {views, settings, widest}),
            filter_search(pair_search(kept_views, minCommon, a, b, &filtered[2]), {kept_views, settings, widest})};
        for (int source = 0; source < 3; ++source) {
            const ScoreEntry& e = filtered[source];
            if (outcomes[source].searched &&
                (!same_bits(e.score, expected.score) || e.shift != expected.shift || e.mirrored != expected.mirrored)) {
                __builtin_trap();
            }
        }
    }
    // The three pairs at once, as the run searches a row, through the lane search of
    // short pairs wherever it takes them.
    const SequencePair pairs[] = {{0, 1}, {1, 0}, {0, 0}};
    ScoreEntry expected[3];
    for (int k = 0; k < 3; ++k) {
        bestScore_reference(sequences.data(), tracks.data(), mirror.data(), &expected[k], pairs[k].first,
                            pairs[k].second, minCommon, usemirroring, normType, scoreType);
    }
    for (const InstructionSet* target : runnable_instruction_sets()) {
        if (is_plain(*target)) continue;
        set_search_instruction_set(*target);
        ScoreEntry got[3] = {{1.0f, 99, 7}, {1.0f, 99, 7}, {1.0f, 99, 7}};
        bestScores(views, settings, pairs, 3, got);
        for (int k = 0; k < 3; ++k) {
            if (!same_bits(got[k].score, expected[k].score) || got[k].shift != expected[k].shift ||
                got[k].mirrored != expected[k].mirrored) {
                __builtin_trap();
            }
        }
    }
    set_search_instruction_set(*saved);
    return 0;
}
