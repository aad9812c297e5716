// The input document reader on whole documents: conversions that show in the result,
// text and its cuts, and the result text always valid UTF-8. The documents it refuses
// are the bad-input suite's.
#include "support/end_to_end.h"

namespace {

// Sends documents through the whole tool and reads the effect of each conversion from the result
// it writes. Small builders make the JSON input and the expected text side by side: numbers and
// repeated write lists, text_run fills one identifier and one name. The cases then go through
// expect_run, which compares the streams and the status.
class Reader : public ::testing::TestWithParam<RunCase> {};

TEST_P(Reader, GivesExactStreamsAndStatus) { expect_run(GetParam()); }

// "0,1,...,9,0,...": `count` one-digit numbers, and the result's form of them.
std::string numbers(int count, const char* suffix = "") {
    // The suffix turns the input form into the result's form: numbers(3) is "0,1,2" and numbers(3,
    // ".000000") is "0.000000,1.000000,2.000000". Single digits keep the expected text exact.
    std::string list;
    for (int i = 0; i < count; ++i) {
        if (i > 0) list += ',';
        list += static_cast<char>('0' + i % 10);
        list += suffix;
    }
    return list;
}

std::string repeated(const std::string& unit, int times) {
    std::string text;
    // The parentheses matter: the separator is chosen first and then joined to the unit, so the
    // first unit gets no comma and 0 times gives an empty text.
    for (int i = 0; i < times; ++i) text += (i > 0 ? "," : "") + unit;
    return text;
}

// One empty track with the given identifier and name (the texts as in JSON), and what
// the result shows of them.
RunCase text_run(const char* what, const std::string& identifier, const std::string& name,
                 const std::string& written_identifier, const std::string& written_name) {
    // The texts go between the quotes as they are, so a caller writes the JSON escapes itself. The
    // track has no values, hence the 0 in the expected log.
    return {what, one_track("", "\"identifier\":\"" + identifier + "\"", "\"name\":\"" + name + "\""),
            one_sequence_result(settings_json(), track_json("", "", "1", written_name), written_identifier),
            no_cluster_log(1, 1, 0), 0};
}

// An active of 256 comes out as 0, and one weight for four values is filled up with zeros.
// Identifiers hold 128 bytes and names 64: 127 letters plus a two-byte character make 129, so that
// character is dropped whole, as is a three-byte one after 62 letters. A lone surrogate also takes
// three bytes: after 125 letters it just fits, after 126 it does not.
INSTANTIATE_TEST_SUITE_P(
    Documents, Reader,
    ::testing::Values(
        RunCase{"values, weights and text of one track",
                one_track("", "\"identifier\":\"A \\\"q\\\" \\u00e9\"",
                          "\"name\":\"t\\n\",\"trk\":[1,2.5,-3,1e-7],\"weight\":[2],\"active\":256"),
                one_sequence_result(settings_json(),
                                    track_json("1.000000,2.500000,-3.000000,0.000000",
                                               "2.000000,0.000000,0.000000,0.000000", "0", "t\\n"),
                                    "A \\\"q\\\" \xC3\xA9"),
                no_cluster_log(1, 1, 4), 0},
        RunCase{"values that are not finite are written as null",
                one_track(",\"cuts\":-1e999", "", "\"trk\":[1e999,-1e400,5]"),
                one_sequence_result(settings_json("1", "1", "3", "1", "0", "null"),
                                    track_json("null,null,5.000000", "0.000000,0.000000,0.000000")),
                no_cluster_log(1, 1, 3), 0},
        RunCase{"integers beyond 64 bits: integer keys ignore them, float keys read them",
                "{\"mergeStyle\":99999999999999999999,\"cuts\":99999999999999999999}",
                settings_json("1", "1", "3", "1", "0", "100000002004087734272.000000") + ",\"sequencelist\":[]}",
                no_cluster_log(-1, -1, 0), 0},
        text_run("long text is cut, never inside a UTF-8 character", std::string(127, 'i') + "\\u00e9xyz",
                 std::string(62, 'n') + "\xE2\x82\xAC", std::string(127, 'i'), std::string(62, 'n')),
        text_run("unpaired surrogates are written as escapes, bytes outside UTF-8 as U+FFFD",
                 std::string(125, 'i') + "\\ud800", "\\udfff\\ud83d \xFF\xC3(\xED\xA0\x80",
                 std::string(125, 'i') + "\\ud800", "\\udfff\\ud83d \xEF\xBF\xBD\xEF\xBF\xBD(\\ud800"),
        text_run("a surrogate's three bytes are cut whole", std::string(126, 'i') + "\\udbff",
                 std::string(62, 'n') + "\\udc00", std::string(126, 'i'), std::string(62, 'n')),
        text_run("ASCII text is cut at 128 and 64 bytes", std::string(200, 'i'), std::string(100, 'n'),
                 std::string(128, 'i'), std::string(64, 'n')),
        RunCase{"a number nested where no key reads it is ignored", "{\"foo\":[[5]],\"trk\":[[[[[[1]]]]]]}",
                EMPTY_RESULT, no_cluster_log(-1, -1, 0), 0},
        RunCase{"1024 values fill a track", one_track("", "", "\"trk\":[" + numbers(1024) + "]"),
                one_sequence_result(settings_json(),
                                    track_json(numbers(1024, ".000000"), repeated("0.000000", 1024))),
                no_cluster_log(1, 1, 1024), 0}));

// The argument 2 sizes the pool, which lets trackcount come first; the document's own 1 fits
// within it and is the count the log shows.
INSTANTIATE_TEST_SUITE_P(
    Counts, Reader,
    ::testing::Values(RunCase{"sequencecount within the command-line count that sized the Track pool",
                              "{\"trackcount\":0,\"sequencecount\":1,\"s\":[{}]}",
                              one_sequence_result(settings_json(), ""), no_cluster_log(1, 0, 0), 0, {"2"}}));

}  // namespace
