// The input document reader on whole documents: conversions that show in the result,
// text cuts, and every error of a bad document.
#include "e2e_support.h"

namespace {

// Runs whole documents through the tool to pin down what the reader accepts, how it converts
// values and which message it stops with. Accepted documents are compared by their full result,
// built with one_track_document and one_track_result; refused ones by an empty output or the
// "null" lines already written, the exact error text and status 1. The cases form three groups:
// conversions and text limits, the rules for the two counts, and objects or values in the wrong
// place or number.
class Reader : public ::testing::TestWithParam<RunCase> {};

TEST_P(Reader, GivesExactStreamsAndStatus) { expect_run(GetParam()); }

std::string numbers(int count) {
    // Single digits that repeat after 9, so numbers(12) ends in "9,0,1". The comma goes before
    // each item but the first, so a count of 0 gives an empty list.
    std::string list;
    for (int i = 0; i < count; ++i) {
        if (i > 0) list += ',';
        list += static_cast<char>('0' + i % 10);
    }
    return list;
}

// Text limits are in bytes, 128 for an identifier and 64 for a name: 127 + 2 and 62 + 3 are each
// one too many, so the last character goes as a whole. A lone surrogate counts as three bytes, so
// 125 + 3 fits and 126 + 3 does not. The byte 0xC3 before "(" is replaced alone and the "(" stays.
// In the case of values that are not finite, substr(1) removes the opening brace of the built
// document so that "cuts" can be put in front.
INSTANTIATE_TEST_SUITE_P(
    Documents, Reader,
    ::testing::Values(
        RunCase{"values, weights and text of one track",
                one_track_document("\"identifier\":\"A \\\"q\\\" \\u00e9\"",
                                   "\"name\":\"t\\n\",\"trk\":[1,2.5,-3,1e-7],\"weight\":[2],"
                                   "\"active\":256"),
                {},
                one_track_result("A \\\"q\\\" \xC3\xA9",
                                 "{\"name\":\"t\\n\",\"trk\":[1.000000,2.500000,-3.000000,0.000000],"
                                 "\"weight\":[2.000000,0.000000,0.000000,0.000000],\"active\":0}"),
                PROCESSING_TIME, 0},
        RunCase{"values that are not finite are written as null",
                "{\"cuts\":-1e999," + one_track_document("", "\"trk\":[1e999,-1e400,5]").substr(1), {},
                one_track_result("",
                                 "{\"name\":\"\",\"trk\":[null,null,5.000000],"
                                 "\"weight\":[0.000000,0.000000,0.000000],\"active\":1}",
                                 "{\"mergeStyle\":1,\"scoreStyle\":1,\"normalization\":3,"
                                 "\"weighting\":1,\"usemirroring\":0,\"cuts\":null,"
                                 "\"minCommon\":0.200000"),
                PROCESSING_TIME, 0},
        RunCase{"integers beyond 64 bits: integer keys ignore them, float keys read them",
                "{\"mergeStyle\":99999999999999999999,\"cuts\":99999999999999999999}", {},
                "{\"mergeStyle\":1,\"scoreStyle\":1,\"normalization\":3,\"weighting\":1,"
                "\"usemirroring\":0,\"cuts\":100000002004087734272.000000,\"minCommon\":0.200000,"
                "\"sequencelist\":[]}",
                PROCESSING_TIME, 0},
        RunCase{"long text is cut, never inside a UTF-8 character",
                one_track_document("\"identifier\":\"" + std::string(127, 'i') + "\\u00e9xyz\"",
                                   "\"name\":\"" + std::string(62, 'n') + "\xE2\x82\xAC\""),
                {},
                one_track_result(std::string(127, 'i'),
                                 "{\"name\":\"" + std::string(62, 'n') +
                                     "\",\"trk\":[],\"weight\":[],\"active\":1}"),
                PROCESSING_TIME, 0},
        RunCase{"unpaired surrogates are written as escapes, bytes outside UTF-8 as U+FFFD",
                one_track_document("\"identifier\":\"" + std::string(125, 'i') + "\\ud800\"",
                                   "\"name\":\"\\udfff\\ud83d \xFF\xC3(\xED\xA0\x80\""),
                {},
                one_track_result(std::string(125, 'i') + "\\ud800",
                                 "{\"name\":\"\\udfff\\ud83d \xEF\xBF\xBD\xEF\xBF\xBD(\\ud800\","
                                 "\"trk\":[],\"weight\":[],\"active\":1}"),
                PROCESSING_TIME, 0},
        RunCase{"a surrogate's three bytes are cut whole",
                one_track_document("\"identifier\":\"" + std::string(126, 'i') + "\\udbff\"", ""), {},
                one_track_result(std::string(126, 'i'), "{\"name\":\"\",\"trk\":[],\"weight\":[],\"active\":1}"),
                PROCESSING_TIME, 0},
        RunCase{"ASCII text is cut at 128 and 64 bytes",
                one_track_document("\"identifier\":\"" + std::string(200, 'i') + "\"",
                                   "\"name\":\"" + std::string(100, 'n') + "\""),
                {},
                one_track_result(std::string(128, 'i'), "{\"name\":\"" + std::string(64, 'n') +
                                                            "\",\"trk\":[],\"weight\":[],\"active\":1}"),
                PROCESSING_TIME, 0},
        RunCase{"a number nested where no key reads it is ignored", "{\"foo\":[[5]],\"trk\":[[[[[[1]]]]]]}",
                {}, EMPTY_DOCUMENT, PROCESSING_TIME, 0},
        RunCase{"1024 values fill a track",
                one_track_document("", "\"trk\":[" + numbers(1024) + "]"), {},
                one_track_result("", [] {
                    // Builds both lists in one pass, because a track's result has as many weights
                    // as values even when the document gives no weights.
                    std::string values, weights;
                    for (int i = 0; i < 1024; ++i) {
                        if (i > 0) {
                            values += ',';
                            weights += ',';
                        }
                        // Must follow the same i % 10 pattern as numbers, which made the input;
                        // ".000000" adds the six decimals of the result.
                        values += static_cast<char>('0' + i % 10);
                        values += ".000000";
                        // A weight that was not given is written as zero.
                        weights += "0.000000";
                    }
                    return "{\"name\":\"\",\"trk\":[" + values + "],\"weight\":[" + weights +
                           "],\"active\":1}";
                }()),
                PROCESSING_TIME, 0}));

// The accepted 65535 is shown by a later error: the space at byte 22 completes the number, and the
// x at 23 is what gets refused. A count of -1 asks for -2 records, and the size in the message is
// that product wrapped to an unsigned 64-bit number. The key "trackcountX" counts as a second
// trackcount, so extra letters at the end do not make it another key. A count given as a string is
// not taken as a count, and the first sequence object is then refused.
INSTANTIATE_TEST_SUITE_P(
    Counts, Reader,
    ::testing::Values(
        RunCase{"sequencecount 65535 is accepted (the syntax error comes next)",
                "{\"sequencecount\":65535 x", {}, "", "JSON_parser_char: syntax error, byte 23\n", 1},
        RunCase{"sequencecount 65536 is too many", "{\"sequencecount\":65536}", {}, "",
                "Error: sequencecount (65536) exceeds MAX_SEQUENCES (65535)\n", 1},
        RunCase{"a negative sequencecount", "{\"sequencecount\":-1}", {}, "",
                allocation_error(-2, sizeof(Sequence), "sequence memory"), 1},
        RunCase{"a negative trackcount", "{\"sequencecount\":1,\"trackcount\":-1}", {}, "",
                allocation_error(-2, sizeof(Track), "track memory"), 1},
        RunCase{"sequencecount as a string allocates nothing", "{\"sequencecount\":\"10\",\"s\":[{}]}",
                {}, "", "Error: sequence object before \"sequencecount\"\n", 1},
        RunCase{"a second sequencecount", "{\"sequencecount\":1,\"sequencecount\":1}", {}, "",
                "Error: \"sequencecount\" given twice\n", 1},
        RunCase{"a second trackcount", "{\"sequencecount\":1,\"trackcount\":0,\"trackcountX\":0}", {},
                "", "Error: \"trackcount\" given twice\n", 1},
        RunCase{"sequencecount above the command-line count that sized the Track pool",
                "{\"trackcount\":1,\"sequencecount\":2}", {"1"}, "",
                "Error: sequencecount (2) exceeds the count (1) that sized the track memory\n", 1},
        RunCase{"sequencecount within the command-line count that sized the Track pool",
                "{\"trackcount\":0,\"sequencecount\":1,\"s\":[{}]}", {"2"},
                one_track_result("", ""),
                PROCESSING_TIME, 0}));

// Nesting depth, not the key, decides what an object is: the third container from the outside is a
// sequence and the fifth a track. So "x":[[[{}]]] holds a track without any sequence, and [[{}]]
// beside a closed sequence adds a second track to it. Values follow the same depths: "minY" is
// read inside three containers, "avg" inside five, "trk" numbers inside six. Both counts must come
// from the document before the objects they govern; command-line counts do not replace them. The
// lists "weight" and "weights" fill the same 1024 places, so 1000 + 25 is one too many.
INSTANTIATE_TEST_SUITE_P(
    BadDocuments, Reader,
    ::testing::Values(
        RunCase{"a sequence object before sequencecount", "{\"s\":[{}],\"sequencecount\":1}", {}, "",
                "Error: sequence object before \"sequencecount\"\n", 1},
        RunCase{"a sequence object relying on the command-line sequencecount",
                "{\"trackcount\":0,\"s\":[{}]}", {"1"}, "",
                "Error: sequence object before \"sequencecount\"\n", 1},
        RunCase{"a track object before trackcount", "{\"sequencecount\":1,\"s\":[{\"t\":[{}]}]}", {},
                "", "Error: track object before \"trackcount\"\n", 1},
        RunCase{"a track object relying on the command-line trackcount",
                "{\"sequencecount\":1,\"s\":[{\"t\":[{}]}]}", {"1", "1"}, "",
                "Error: track object before \"trackcount\"\n", 1},
        RunCase{"a track object before any sequence object",
                "{\"sequencecount\":1,\"trackcount\":1,\"x\":[[[{}]]]}", {}, "",
                "Error: track object before any sequence object\n", 1},
        RunCase{"more sequences than sequencecount", "{\"sequencecount\":1,\"s\":[{},{}]}", {}, "",
                "Error: more sequences than sequencecount (1)\n", 1},
        RunCase{"a sequence with sequencecount 0", "{\"sequencecount\":0,\"s\":[{}]}", {}, "",
                "Error: more sequences than sequencecount (0)\n", 1},
        RunCase{"more tracks than trackcount",
                "{\"sequencecount\":1,\"trackcount\":1,\"s\":[{\"t\":[{},{}]}]}", {}, "",
                "Error: sequence 0 has more tracks than trackcount (1)\n", 1},
        RunCase{"a track reaching a closed sequence through nesting",
                "{\"sequencecount\":1,\"trackcount\":1,\"s\":[{\"t\":[{}]},[[{}]]]}", {}, "",
                "Error: sequence 0 has more tracks than trackcount (1)\n", 1},
        RunCase{"fewer tracks than trackcount, seen when the sequence closes",
                "{\"sequencecount\":2,\"trackcount\":2,\"s\":[{\"t\":[{},{}]},{\"t\":[{}],\"x\":1}]}",
                {}, "", "Error: sequence 1 has fewer tracks (1) than trackcount (2)\n", 1},
        RunCase{"trackcount after a sequence that could hold no tracks",
                "{\"sequencecount\":1,\"s\":[{}],\"trackcount\":1}", {}, "",
                "Error: sequence 0 has fewer tracks (0) than trackcount (1)\n", 1},
        RunCase{"fewer sequences than sequencecount when the document ends",
                "{\"sequencecount\":2,\"trackcount\":0,\"s\":[{}]}", {}, "",
                "Error: the document has fewer sequences (1) than sequencecount (2)\n", 1},
        RunCase{"a trk list of 1025 numbers",
                one_track_document("", "\"trk\":[" + numbers(1025) + "]"), {}, "",
                "Error: more than 1024 numbers in a \"trk\" list (track 0)\n", 1},
        RunCase{"weight lists of 1025 numbers together",
                one_track_document("", "\"weight\":[" + numbers(1000) + "],\"weights\":[" +
                                           numbers(25) + "]"),
                {}, "", "Error: more than 1024 numbers in a \"weight\" list (track 0)\n", 1},
        RunCase{"a sequence value before any sequence", "{\"minY\":[[5]]}", {}, "",
                "Error: \"minY\" value before any sequence object\n", 1},
        RunCase{"an identifier before any sequence", "{\"identifier\":[[\"x\"]]}", {}, "",
                "Error: \"identifier\" value before any sequence object\n", 1},
        RunCase{"a track value before any track", "{\"avg\":[[[[2.5]]]]}", {}, "",
                "Error: \"avg\" value before any track object\n", 1},
        RunCase{"a list value before any track", "{\"trk\":[[[[[1]]]]]}", {}, "",
                "Error: \"trk\" value before any track object\n", 1},
        RunCase{"null lines written before an error stay", "{\"n\":null,\"s\":[{}]}", {}, "null\n",
                "Error: sequence object before \"sequencecount\"\n", 1}));

}  // namespace
