// The result document, byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/state.h"
#include "core/stdout_buffer.h"
#include "output/result_writer.h"

namespace {

// Checks the JSON text that the writer leaves in the standard output buffer. A test fills the
// global settings and the sequence and track pools by hand, calls output_json, sequence_to_json or
// track_to_json, and takes the text with written(), which also empties the buffer so that a second
// call sees only later output. The fixture resets state and buffer before and after each test, as
// both are shared by the whole process.
std::string written() {
    std::string text(stdout_buffer_detail::data, stdout_buffer_detail::used);
    stdout_buffer_discard();
    return text;
}

class ResultWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_state();
        stdout_buffer_discard();
    }
    void TearDown() override {
        reset_state();
        stdout_buffer_discard();
    }
    // Pools for n sequences of t tracks, as the reader leaves them.
    static void make_pools(int n, int t) {
        sequencecount = n;
        trackcount = t;
        // calloc zeroes the records, which the tests rely on for empty names, zero weights and the
        // ends of texts. Existing pool pointers are overwritten unseen, so reset_state() has to
        // run before a second call.
        sequence_mem = static_cast<Sequence*>(std::calloc(2 * n, sizeof(Sequence)));
        track_mem = static_cast<Track*>(std::calloc(2 * n * t, sizeof(Track)));
        for (int s = 0; s < n; ++s) {
            // init_sequence() and init_track() take no index, so the order of the calls places the
            // records: with t = 2, sequence 1 gets tracks 2 and 3.
            init_sequence();
            for (int k = 0; k < t; ++k) {
                init_track();
                sequence_mem[s].ntracks += 1;
            }
        }
    }
};

// Left without its closing brace, so that tests can append the sequence list. The values are those
// in force after reset_state().
const std::string SETTINGS =
    "{\"mergeStyle\":1,\"scoreStyle\":1,\"normalization\":3,\"weighting\":1,\"usemirroring\":0,"
    "\"cuts\":0.066660,\"minCommon\":0.200000";

TEST_F(ResultWriterTest, EmptyPoolGivesTheSettingsAndAnEmptyList) {
    output_json();
    const std::string document = written();
    EXPECT_EQ(document, SETTINGS + ",\"sequencelist\":[]}");
    // 116 bytes of settings and 19 of list and brace; nothing, not even a newline, follows.
    EXPECT_EQ(document.size(), 135u);
}

TEST_F(ResultWriterTest, SettingsComeFromTheirVariables) {
    mergeStyle = 0;
    scoreType = 2;
    normType = -1;
    weighting = 0;
    usemirroring = 1;
    cuts = 0.5f;
    // JSON has no infinity, so null is expected.
    minCommon = std::numeric_limits<float>::infinity();
    output_json();
    EXPECT_EQ(written(),
              "{\"mergeStyle\":0,\"scoreStyle\":2,\"normalization\":-1,\"weighting\":0,"
              "\"usemirroring\":1,\"cuts\":0.500000,\"minCommon\":null,\"sequencelist\":[]}");
}

TEST_F(ResultWriterTest, InputSequenceWithTracks) {
    make_pools(1, 2);
    Sequence& s = sequence_mem[0];
    std::strcpy(s.identifier, "seq A");
    s.mirrored = 255;
    s.alignmentshift = -7;
    Track& first = track_mem[0];
    std::strcpy(first.name, "t0");
    first.trk[0] = 2.5f;
    first.trk[1] = -3.0f;
    // Rounds to zero at six decimals but keeps its sign, as printf does.
    first.trk[2] = -1e-7f;
    first.trk_len = 3;
    first.weight[0] = 1.0f;
    first.weight_len = 5;  // the weight list follows trk_len, not weight_len
    // Inside weight_len but past trk_len, so the 9 must not appear.
    first.weight[3] = 9.0f;
    track_mem[1].active = 0;
    output_json();
    EXPECT_EQ(written(),
              SETTINGS +
                  ",\"sequencelist\":[{\"identifier\":\"seq A\",\"tracks\":["
                  "{\"name\":\"t0\",\"trk\":[2.500000,-3.000000,-0.000000],"
                  "\"weight\":[1.000000,0.000000,0.000000],\"active\":1},"
                  "{\"name\":\"\",\"trk\":[],\"weight\":[],\"active\":0}],"
                  "\"order\":-1,\"ss1\":-1,\"ss2\":-1,\"cutstart\":0,\"cutend\":0,\"treesize\":1,"
                  "\"distance\":0.000000,\"mirrored\":255,\"shift\":0,\"alignmentshift\":-7}]}");
}

TEST_F(ResultWriterTest, TracksAreFoundByTheLayoutRule) {
    // With one track per sequence, sequence 1 owns track_mem[1]; reading track_mem[0] would give
    // an empty name.
    make_pools(2, 1);
    std::strcpy(track_mem[1].name, "second");
    std::strcpy(sequence_mem[1].identifier, "cluster 1");
    sequence_to_json(sequence_mem[1]);
    EXPECT_EQ(written().rfind("{\"identifier\":\"cluster 1\",\"tracks\":[{\"name\":\"second\",", 0), 0u);
}

TEST_F(ResultWriterTest, NonFiniteValuesAreWrittenAsNull) {
    make_pools(1, 1);
    Track& track = track_mem[0];
    track.trk[0] = std::numeric_limits<float>::quiet_NaN();
    track.trk[1] = -std::numeric_limits<float>::infinity();
    track.trk[2] = 1.0f;
    track.trk_len = 3;
    track.weight[2] = std::numeric_limits<float>::infinity();
    track_to_json(track);
    EXPECT_EQ(written(),
              "{\"name\":\"\",\"trk\":[null,null,1.000000],\"weight\":[0.000000,0.000000,null],"
              "\"active\":1}");
    sequence_mem[0].distance = std::numeric_limits<float>::quiet_NaN();
    sequence_to_json(sequence_mem[0]);
    EXPECT_NE(written().find(",\"distance\":null,"), std::string::npos);
}

TEST_F(ResultWriterTest, TextIsEscapedAndOtherBytesKept) {
    make_pools(1, 1);
    std::strcpy(sequence_mem[0].identifier, "q\"b\\s/\b\f\n\r\t\x01\x1f \xC3\xA9\x7f");
    // A full 64-byte name has no terminator.
    std::memset(track_mem[0].name, 'n', TRACK_NAME_BYTES);
    sequence_to_json(sequence_mem[0]);
    const std::string text = written();
    EXPECT_EQ(text.rfind(
                  "{\"identifier\":\"q\\\"b\\\\s/\\b\\f\\n\\r\\t\\u0001\\u001f \xC3\xA9\x7f\",\"tracks\":[",
                  0),
              0u);
    // The quote right after the 64th n shows that writing stops at the field's size.
    EXPECT_NE(text.find("{\"name\":\"" + std::string(64, 'n') + "\",\"trk\""), std::string::npos);
}

// stored holds the raw bytes of the field, written the JSON text expected between the quotes.
struct StoredTextCase {
    const char* what;
    std::string stored;
    std::string written;
};

TEST_F(ResultWriterTest, StoredTextIsWrittenAsValidUtf8) {
    const std::string replaced = "\xEF\xBF\xBD";  // U+FFFD
    auto replacements = [&](int count) {
        std::string text;
        for (int k = 0; k < count; ++k) text += replaced;
        return text;
    };
    // The first and last characters of the encoded lengths, and the last one before the
    // surrogates: U+0080, U+07FF, U+0800, U+D7FF, U+FFFF, U+10000, U+10FFFF.
    const std::string characters =
        "\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xED\x9F\xBF \xEF\xBF\xBF \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF";
    // Invalid bytes give one U+FFFD each: E2 82 cut short gives two, the overlong case 13 for its
    // 13 bytes. Surrogates stored as three bytes become escapes instead: ED A0 80 is D800. The
    // literal is split before the b, which would otherwise be read as a further hex digit of \x80.
    const std::vector<StoredTextCase> cases = {
        {"characters of two, three and four bytes", characters, characters},
        {"unpaired surrogates", "a\xED\xA0\x80" "b\xED\xBF\xBF\xED\xB0\x80", "a\\ud800b\\udfff\\udc00"},
        {"a high and a low surrogate stored as two forms", "\xED\xA0\xBD\xED\xB8\x80", "\\ud83d\\ude00"},
        {"bytes that open no character", "\x80x\xBF\xC0\xC1\xF5\xFF", replaced + "x" + replacements(5)},
        {"overlong forms and code points beyond U+10FFFF, byte by byte",
         "\xC0\xAF\xE0\x9F\xBF\xF0\x8F\xBF\xBF\xF4\x90\x80\x80", replacements(13)},
        {"characters cut short", "\xE2\x82z\xF0\x9F\x98", replacements(2) + "z" + replacements(3)},
        {"escapes among them", "\"\xED\xA0\x80\n\xFF\x01", "\\\"\\ud800\\n" + replaced + "\\u0001"},
    };
    for (const StoredTextCase& c : cases) {
        SCOPED_TRACE(c.what);
        make_pools(1, 1);
        // No terminator is copied; the zero bytes of the fresh identifier end the text.
        std::memcpy(sequence_mem[0].identifier, c.stored.data(), c.stored.size());
        // The last bytes of a full name, with no terminator after them.
        std::memset(track_mem[0].name, 'n', TRACK_NAME_BYTES);
        // The surrogate fills bytes 61 to 63, so it has to be recognised without reading past the
        // field.
        std::memcpy(track_mem[0].name + TRACK_NAME_BYTES - 3, "\xED\xA0\x80", 3);
        sequence_to_json(sequence_mem[0]);
        const std::string text = written();
        EXPECT_EQ(text.rfind("{\"identifier\":\"" + c.written + "\",\"tracks\":[", 0), 0u) << text;
        EXPECT_NE(text.find("{\"name\":\"" + std::string(TRACK_NAME_BYTES - 3, 'n') + "\\ud800\",\"trk\""),
                  std::string::npos);
        // The next turn's make_pools() replaces the pool pointers, so the state is reset first.
        reset_state();
    }
}

}  // namespace
