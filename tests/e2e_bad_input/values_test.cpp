// Hostile values and counts: numbers beyond single precision or 64 bits, signed zeros,
// the wrap of 32-bit and 8-bit keys, counts huge, negative or wrapped, and every
// document the reader refuses.
#include <cstdint>

#include "core/records.h"
#include "support/end_to_end.h"

namespace {

// Every suite below feeds its own table to this one test. A RunCase lists, in order, the
// description, the input document, the expected standard output, the expected standard error, the
// exit status and, where needed, the command-line arguments. Both streams are given as complete
// texts, so a changed digit, sign or line break in a message counts as a failure.
class Values : public testing::TestWithParam<RunCase> {};
TEST_P(Values, ExactStreamsAndStatus) { expect_run(GetParam()); }

// One sequence with one track: the run succeeds and shows what was stored.
RunCase stored(const char* what, const std::string& top, const std::string& sequence,
                    const std::string& track, const std::string& settings, const std::string& track_out,
                    int longest, const std::string& mirrored = "0", const std::string& shift = "0") {
    // `top` is pasted in behind other members, so it must begin with a comma, as in
    // ",\"cuts\":1e999", while `sequence` and `track` begin without one. The expected values are
    // passed as text, because the point is how a stored number is written: "-0.000000" and
    // "0.000000" are different results. `longest` is the number of values in the track and shows
    // up in the expected log. A single sequence has nothing to be compared with, so even an
    // infinite setting is only stored and written back.
    return {what, one_track(top, sequence, track),
            one_sequence_result(settings, track_out, "", mirrored, shift), no_cluster_log(1, 1, longest), 0};
}

// Expects nothing at all on standard output and status 1. A run that has already written a "null"
// line before its error therefore cannot use this helper and spells out its RunCase, as the last
// reader case does. `err` is the whole of standard error including the final line break. `args`
// carries counts given on the command line, for the cases where these meet the counts in the
// document.
RunCase refused(const char* what, std::string input, std::string err,
                     std::vector<std::string> args = {}) {
    return {what, std::move(input), "", std::move(err), 1, std::move(args)};
}

// "0,0,...": `count` zeros for a value list.
std::string zeros(int count) {
    std::string list;
    // The comma goes before every element but the first, so 3 gives "0,0,0" and 0 gives an empty
    // list. The callers use it to go one past the limit of 1024: 1025 numbers in one list, or 1000
    // and 25 in two weight lists that count together.
    for (int i = 0; i < count; ++i) list += i == 0 ? "0" : ",0";
    return list;
}

// What a track with "trk":[1] and no weights looks like in the result: the missing weight is
// written as 0. Cases whose active key is ignored expect this same text, since the track then
// keeps the active value of 1 it was created with.
const std::string ONE_VALUE = track_json("1.000000", "0.000000");

// These keys are stored in single precision and written with six decimals. 1e-50 lies below the
// smallest subnormal and becomes 0, while 1e-45 is stored as that subnormal and still prints as
// 0.000000. -0.0 has a fraction and keeps its sign as a float; -0 is read as an integer, which has
// no negative zero. 2^64 is a power of two and survives exactly, whereas 2^63 - 1 needs more than
// the 24 bits of a float's significand and rounds up to 2^63. The sixth argument of settings_json
// is cuts, the seventh minCommon.
INSTANTIATE_TEST_SUITE_P(
    FloatSettings, Values,
    testing::Values(
        stored("cuts 1e999 is infinite, written as null", ",\"cuts\":1e999", "", "\"trk\":[1]",
               settings_json("1", "1", "3", "1", "0", "null"), ONE_VALUE, 1),
        stored("minCommon -1e999", ",\"minCommon\":-1e999", "", "\"trk\":[1]",
               settings_json("1", "1", "3", "1", "0", "0.066660", "null"), ONE_VALUE, 1),
        stored("minCommon 1e-50 underflows to zero", ",\"minCommon\":1e-50", "", "\"trk\":[1]",
               settings_json("1", "1", "3", "1", "0", "0.066660", "0.000000"), ONE_VALUE, 1),
        stored("minCommon -0.0 keeps its sign", ",\"minCommon\":-0.0", "", "\"trk\":[1]",
               settings_json("1", "1", "3", "1", "0", "0.066660", "-0.000000"), ONE_VALUE, 1),
        stored("cuts -0 is the integer zero", ",\"cuts\":-0", "", "\"trk\":[1]",
               settings_json("1", "1", "3", "1", "0", "0.000000"), ONE_VALUE, 1),
        stored("cuts 1e-45, the smallest subnormal", ",\"cuts\":1e-45", "", "\"trk\":[1]",
               settings_json("1", "1", "3", "1", "0", "0.000000"), ONE_VALUE, 1),
        stored("cuts 3.4028235e38, the largest float", ",\"cuts\":3.4028235e38", "", "\"trk\":[1]",
               settings_json("1", "1", "3", "1", "0", "340282346638528859811704183484516925440.000000"),
               ONE_VALUE, 1),
        stored("cuts as an integer beyond 64 bits is read as its text", ",\"cuts\":18446744073709551616",
               "", "\"trk\":[1]", settings_json("1", "1", "3", "1", "0", "18446744073709551616.000000"),
               ONE_VALUE, 1),
        stored("cuts as the largest 64-bit integer rounds to 2^63", ",\"cuts\":9223372036854775807", "",
               "\"trk\":[1]", settings_json("1", "1", "3", "1", "0", "9223372036854775808.000000"),
               ONE_VALUE, 1)));

// 16777217 is 2^24 + 1, halfway between two neighbouring floats, and rounds to the even one,
// 16777216. 1e39 exceeds the largest float, about 3.4e38, so it becomes infinite and is written as
// null, as is its negative. The track still counts six values: an infinite or vanishing number
// keeps its place in the list. Without a weight list, one zero weight is written for each value.
// The weight 40000 would turn negative in a signed 16-bit field, so its unchanged output shows
// that weights are not narrowed that way.
INSTANTIATE_TEST_SUITE_P(
    ValueLists, Values,
    testing::Values(
        stored("values beyond single precision, tiny and signed zero", "", "",
               "\"trk\":[1e-50,-0,-0.0,1e39,-1e39,16777217]", settings_json(),
               track_json("0.000000,0.000000,-0.000000,null,null,16777216.000000",
                          "0.000000,0.000000,0.000000,0.000000,0.000000,0.000000"),
               6),
        stored("weights infinite, tiny and beyond 16 bits", "", "", "\"trk\":[1,2,3],\"weight\":[-1e999,1e-50,40000]",
               settings_json(), track_json("1.000000,2.000000,3.000000", "null,0.000000,40000.000000"), 3),
        stored("integers beyond 64 bits in a value list are read as floats", "", "",
               "\"trk\":[-18446744073709551616]", settings_json(),
               track_json("-18446744073709551616.000000", "0.000000"), 1)));

// An integer that fits 64 bits is cut down to the width of its field, not refused. The 8-bit
// fields keep the low byte: 256 becomes 0, 257 becomes 1 and -1 becomes 255. The 32-bit fields are
// signed: 2^32 + 5 leaves 5, 2^31 turns into -2^31, and -2^31 - 1 comes round to 2^31 - 1. Numbers
// beyond 64 bits and numbers with a fraction are ignored for such keys, so the field keeps its
// initial value; the float keys above accept both. The first four arguments of settings_json are
// mergeStyle, scoreStyle, normalization and weighting.
INSTANTIATE_TEST_SUITE_P(
    NarrowKeys, Values,
    testing::Values(
        stored("active 256 keeps the low 8 bits: 0", "", "", "\"trk\":[1],\"active\":256", settings_json(),
               track_json("1.000000", "0.000000", "0"), 1),
        stored("active 257 stores 1", "", "", "\"trk\":[1],\"active\":257", settings_json(), ONE_VALUE, 1),
        stored("active -1 stores 255", "", "", "\"trk\":[1],\"active\":-1", settings_json(),
               track_json("1.000000", "0.000000", "255"), 1),
        stored("active beyond 64 bits is ignored", "", "", "\"trk\":[1],\"active\":18446744073709551616",
               settings_json(), ONE_VALUE, 1),
        stored("mirrored 256 stores 0", "", "\"mirrored\":256", "\"trk\":[1]", settings_json(), ONE_VALUE, 1),
        stored("mirrored 257 stores 1", "", "\"mirrored\":257", "\"trk\":[1]", settings_json(), ONE_VALUE, 1,
               "1"),
        stored("alignmentshift 2^31 wraps to -2^31", "", "\"alignmentshift\":2147483648", "\"trk\":[1]",
               settings_json(), ONE_VALUE, 1, "0", "-2147483648"),
        stored("alignmentshift 2^32 keeps the low 32 bits: 0", "", "\"alignmentshift\":4294967296",
               "\"trk\":[1]", settings_json(), ONE_VALUE, 1),
        stored("alignmentshift 2^32 + 5 stores 5", "", "\"alignmentshift\":4294967301", "\"trk\":[1]",
               settings_json(), ONE_VALUE, 1, "0", "5"),
        stored("alignmentshift -2^31 - 1 wraps to 2^31 - 1", "", "\"alignmentshift\":-2147483649",
               "\"trk\":[1]", settings_json(), ONE_VALUE, 1, "0", "2147483647"),
        stored("alignmentshift 1.0 is ignored", "", "\"alignmentshift\":1.0", "\"trk\":[1]", settings_json(),
               ONE_VALUE, 1),
        stored("32-bit settings wrap", ",\"mergeStyle\":4294967296,\"scoreStyle\":4294967297,"
               "\"normalization\":-1,\"weighting\":2147483648", "", "\"trk\":[1]",
               settings_json("0", "1", "-1", "-2147483648"), ONE_VALUE, 1)));

// The count is cut to 32 bits before it is checked, so 2^32 + 1 passes as 1 and 2^31 turns
// negative. A negative count is not above MAX_SEQUENCES and is refused only at the allocation,
// whose message shows the doubled number: -1 gives -2, and 2 sequences with trackcount -1 give 2 *
// 2 * -1 = -4 tracks. The int64_t factors keep these products from overflowing int: 2 * 65535 *
// 65535 is already 8589672450. A count of 0 and an ignored count differ in the log, which shows 0
// for the first and -1 for the second.
INSTANTIATE_TEST_SUITE_P(
    Counts, Values,
    testing::Values(
        RunCase{"sequencecount 2^32 + 1 counts one sequence",
                     "{\"sequencecount\":4294967297,\"trackcount\":4294967297,\"l\":[{\"t\":[{\"trk\":[1]}]}]}",
                     one_sequence_result(settings_json(), ONE_VALUE), no_cluster_log(1, 1, 1), 0},
        RunCase{"sequencecount 2^32 counts none", "{\"sequencecount\":4294967296}", EMPTY_RESULT,
                     no_cluster_log(0, -1, 0), 0},
        RunCase{"sequencecount -2^63 keeps the low 32 bits: 0",
                     "{\"sequencecount\":-9223372036854775808}", EMPTY_RESULT, no_cluster_log(0, -1, 0), 0},
        RunCase{"sequencecount 1.0 is ignored", "{\"sequencecount\":1.0}", EMPTY_RESULT,
                     no_cluster_log(-1, -1, 0), 0},
        refused("sequencecount 65535 is accepted (the syntax error comes next)", "{\"sequencecount\":65535 x",
                syntax_error_at(23)),
        refused("sequencecount as a string allocates nothing", "{\"sequencecount\":\"10\",\"s\":[{}]}",
                "Error: sequence object before \"sequencecount\"\n"),
        refused("sequencecount beyond 64 bits is ignored", "{\"sequencecount\":18446744073709551617,\"l\":[{}]}",
                "Error: sequence object before \"sequencecount\"\n"),
        refused("sequencecount 2^31 - 1", "{\"sequencecount\":2147483647}",
                "Error: sequencecount (2147483647) exceeds MAX_SEQUENCES (65535)\n"),
        refused("sequencecount 2^31 wraps negative", "{\"sequencecount\":2147483648}",
                allocation_error(2 * int64_t{-2147483648LL}, sizeof(Sequence), "sequence memory")),
        refused("sequencecount -1", "{\"sequencecount\":-1}", allocation_error(-2, sizeof(Sequence), "sequence memory")),
        refused("sequencecount -65535", "{\"sequencecount\":-65535}",
                allocation_error(2 * int64_t{-65535}, sizeof(Sequence), "sequence memory")),
        refused("trackcount 2^31 wraps negative", "{\"sequencecount\":1,\"trackcount\":2147483648}",
                allocation_error(2 * int64_t{-2147483648LL}, sizeof(Track), "track memory")),
        refused("trackcount -1", "{\"sequencecount\":2,\"trackcount\":-1}",
                allocation_error(-4, sizeof(Track), "track memory")),
        refused("65535 sequences of 65535 tracks", "{\"sequencecount\":65535,\"trackcount\":65535}",
                allocation_error(int64_t{2} * 65535 * 65535, sizeof(Track), "track memory")),
        refused("65535 sequences of 2^31 - 1 tracks", "{\"sequencecount\":65535,\"trackcount\":2147483647}",
                allocation_error(int64_t{2} * 65535 * 2147483647, sizeof(Track), "track memory"))));

// The documents the reader refuses: each at the event that reveals it.
INSTANTIATE_TEST_SUITE_P(
    ReaderErrors, Values,
    testing::Values(
        refused("trackcount before sequencecount", "{\"trackcount\":1,\"sequencecount\":1}",
                "Error: Need sequencecount value before trackcount!\n"),
        refused("sequencecount 65536", "{\"sequencecount\":65536}",
                "Error: sequencecount (65536) exceeds MAX_SEQUENCES (65535)\n"),
        refused("a sequence object before sequencecount", "{\"l\":[{}],\"sequencecount\":1}",
                "Error: sequence object before \"sequencecount\"\n"),
        refused("a sequence object relying on the command-line sequencecount", "{\"trackcount\":0,\"s\":[{}]}",
                "Error: sequence object before \"sequencecount\"\n", {"1"}),
        refused("a track object before trackcount", "{\"sequencecount\":1,\"l\":[{\"t\":[{}]}]}",
                "Error: track object before \"trackcount\"\n"),
        refused("a track object relying on the command-line trackcount", "{\"sequencecount\":1,\"s\":[{\"t\":[{}]}]}",
                "Error: track object before \"trackcount\"\n", {"1", "1"}),
        refused("a track object before any sequence", "{\"sequencecount\":1,\"trackcount\":1,\"l\":[[[{}]]]}",
                "Error: track object before any sequence object\n"),
        refused("a second sequencecount", "{\"sequencecount\":1,\"sequencecount\":1}",
                "Error: \"sequencecount\" given twice\n"),
        refused("a second sequencecount under a longer key", "{\"sequencecount\":1,\"sequencecountX\":1}",
                "Error: \"sequencecount\" given twice\n"),
        refused("a second trackcount", "{\"sequencecount\":1,\"trackcount\":1,\"trackcount\":1}",
                "Error: \"trackcount\" given twice\n"),
        refused("a second trackcount under a longer key", "{\"sequencecount\":1,\"trackcount\":0,\"trackcountX\":0}",
                "Error: \"trackcount\" given twice\n"),
        refused("more sequences than sequencecount", "{\"sequencecount\":1,\"trackcount\":0,\"l\":[{},{}]}",
                "Error: more sequences than sequencecount (1)\n"),
        refused("a sequence with sequencecount 0", "{\"sequencecount\":0,\"s\":[{}]}",
                "Error: more sequences than sequencecount (0)\n"),
        refused("fewer sequences than sequencecount", "{\"sequencecount\":2,\"trackcount\":0,\"l\":[{}]}",
                "Error: the document has fewer sequences (1) than sequencecount (2)\n"),
        refused("more tracks than trackcount", "{\"sequencecount\":1,\"trackcount\":1,\"l\":[{\"t\":[{},{}]}]}",
                "Error: sequence 0 has more tracks than trackcount (1)\n"),
        refused("a track reaching a closed sequence through nesting",
                "{\"sequencecount\":1,\"trackcount\":1,\"s\":[{\"t\":[{}]},[[{}]]]}",
                "Error: sequence 0 has more tracks than trackcount (1)\n"),
        refused("fewer tracks than trackcount, seen when the sequence closes",
                "{\"sequencecount\":2,\"trackcount\":2,\"s\":[{\"t\":[{},{}]},{\"t\":[{}],\"x\":1}]}",
                "Error: sequence 1 has fewer tracks (1) than trackcount (2)\n"),
        refused("trackcount after a sequence that could hold no tracks",
                "{\"sequencecount\":1,\"s\":[{}],\"trackcount\":1}",
                "Error: sequence 0 has fewer tracks (0) than trackcount (1)\n"),
        refused("a trk list of 1025 numbers", one_track("", "", "\"trk\":[" + zeros(1025) + "]"),
                "Error: more than 1024 numbers in a \"trk\" list (track 0)\n"),
        refused("weight lists of 1025 numbers together",
                one_track("", "", "\"weight\":[" + zeros(1000) + "],\"weights\":[" + zeros(25) + "]"),
                "Error: more than 1024 numbers in a \"weight\" list (track 0)\n"),
        refused("a value for a sequence before any sequence", "{\"maxY\":[[1.5]]}",
                "Error: \"maxY\" value before any sequence object\n"),
        refused("an identifier before any sequence", "{\"identifier\":[[\"x\"]]}",
                "Error: \"identifier\" value before any sequence object\n"),
        refused("a value for a track before any track", "{\"sum\":[[[[1]]]]}",
                "Error: \"sum\" value before any track object\n"),
        refused("a list value before any track", "{\"trk\":[[[[[1]]]]]}",
                "Error: \"trk\" value before any track object\n"),
        refused("sequencecount above the command-line count that sized the Track pool",
                "{\"trackcount\":1,\"sequencecount\":3}",
                "Error: sequencecount (3) exceeds the count (2) that sized the track memory\n", {"2"}),
        refused("a reader error comes before a later syntax error", "{\"sequencecount\":70000 x",
                "Error: sequencecount (70000) exceeds MAX_SEQUENCES (65535)\n"),
        refused("a reader error at a closing brace ends reading before a later syntax error",
                "{\"sequencecount\":65536}}}", "Error: sequencecount (65536) exceeds MAX_SEQUENCES (65535)\n"),
        refused("two sequences of no tracks cannot be compared",
                "{\"sequencecount\":2,\"trackcount\":0,\"l\":[{},{}]}",
                "Error: Need a trackcount of at least 1 to compare sequences!\n"),
        refused("two sequences and no trackcount at all", "{\"sequencecount\":2,\"l\":[{},{}]}",
                "Error: Need a trackcount of at least 1 to compare sequences!\n"),
        RunCase{"one sequence of no tracks needs no comparison", "{\"sequencecount\":1,\"l\":[{}]}",
                one_sequence_result(settings_json(), ""), no_cluster_log(1, -1, 0), 0},
        RunCase{"null lines written before a reader error stay", "{\"a\":null,\"l\":[{}]}", "null\n",
                "Error: sequence object before \"sequencecount\"\n", 1}));

}  // namespace
