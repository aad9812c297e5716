// Levels, records taken by position, value lists and the "null" lines.
#include "input/reader_events.h"

namespace {

// Expects an open track object, since the key must arrive at level 5 for its numbers to be stored.
// Closing the array returns to that level, so calls can follow one another.
void send_track_values(const char* key, std::initializer_list<double> values) {
    send_key(key);
    open_array();
    for (double v : values) {
        // Whole numbers go as integer events and the rest as float texts, so one list can exercise
        // both paths: 2.5 is sent as "2.500000". Values must fit in int64_t for the cast to be
        // defined, and to_string keeps only six decimals.
        if (v == static_cast<int64_t>(v)) {
            send_integer(static_cast<int64_t>(v));
        } else {
            send_float(std::to_string(v));
        }
    }
    close_array();
}

TEST_F(ReaderTest, ReadsSequencesAndTracksIntoThePoolsInDocumentOrder) {
    open_document_with_counts(3, 2);
    for (int s = 0; s < 3; ++s) {
        open_sequence_and_track_list();
        for (int t = 0; t < 2; ++t) {
            open_object();
            // 10 * s + t differs for each track, so a track stored in the wrong place shows up as
            // a wrong number.
            send_track_values("trk", {double(10 * s + t)});
            close_object();
        }
        close_array();
        close_object();
    }
    close_array();
    close_object();
    EXPECT_EQ(s_Level, 0);
    EXPECT_EQ(sequence_mem_offset, 3);
    EXPECT_EQ(track_mem_offset, 6);
    EXPECT_EQ(slt_len, 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(slt[k], k);
        EXPECT_EQ(sequence_mem[k].ntracks, 2);
        EXPECT_EQ(sequence_mem[k].index, k);
        // The layout rule: track t of sequence p is Track p * trackcount + t.
        for (int t = 0; t < 2; ++t) EXPECT_EQ(track_mem[2 * k + t].trk[0], float(10 * k + t));
    }
}

TEST_F(ReaderTest, ValueListsAppendMixedNumbersAcrossArrays) {
    open_document_with_counts(1, 1);
    open_sequence_and_track_list();
    open_object();
    send_track_values("trk", {1, 2.5, -3});
    EXPECT_EQ(track_mem[0].trk_len, 3);
    // Matches by its "trk" prefix and appends at index 3, where the first array stopped, instead
    // of starting the list again.
    send_track_values("trkMore", {4});
    send_track_values("weight", {2});
    const Track& track = track_mem[0];
    EXPECT_EQ(track.trk_len, 4);
    EXPECT_EQ(track.trk[0], 1.0f);
    EXPECT_EQ(track.trk[1], 2.5f);
    EXPECT_EQ(track.trk[2], -3.0f);
    EXPECT_EQ(track.trk[3], 4.0f);
    EXPECT_EQ(track.weight_len, 1);
    EXPECT_EQ(track.weight[0], 2.0f);
    EXPECT_EQ(track.weight[1], 0.0f);  // fewer weights than values: the rest stay 0
}

TEST_F(ReaderTest, ListsHoldExactlyMaxTrackLengthNumbers) {
    open_document_with_counts(1, 1);
    open_sequence_and_track_list();
    open_object();
    send_key("weight");
    open_array();
    for (int i = 0; i < MAX_TRACK_LENGTH; ++i) send_integer(i);
    EXPECT_EQ(track_mem[0].weight_len, MAX_TRACK_LENGTH);
    // The list is full, so this 1025th number must end the run. The fixture's hook throws
    // FatalEnd, which lets the message be checked in the same process. A float is sent after
    // integers to show that both kinds share the limit.
    EXPECT_EQ(fatal_message_of([] { send_float("0.5"); }),
              "Error: more than 1024 numbers in a \"weight\" list (track 0)\n");
}

TEST_F(ReaderTest, MembersAfterTheTrackListStillReachTheirSequence) {
    open_document_with_counts(1, 1);
    open_sequence_and_track_list();
    open_object();
    close_object();
    close_array();
    // The reader is back at level 3 here, and the members must still go to the sequence opened
    // before the track list.
    send_key("identifier");
    send_string("late");
    send_key("mirrored");
    send_integer(1);
    EXPECT_STREQ(sequence_mem[0].identifier, "late");
    EXPECT_EQ(sequence_mem[0].mirrored, 1);
}

TEST_F(ReaderTest, ObjectsAreRecordsByLevelWhateverHoldsThem) {
    open_document_with_counts(3, 0);
    close_array();
    // {"a":{"b":{}}} at the top level: the inner object opens at level 2.
    send_key("a");
    open_object();
    send_key("b");
    open_object();
    close_object();
    close_object();
    // Only the inner object counts: the one under "a" opened at level 2 and took no record.
    EXPECT_EQ(sequence_mem_offset, 1);
    // A second member holding sequences: they follow in document order.
    send_key("more");
    open_array();
    open_object();
    send_key("identifier");
    send_string("second list");
    close_object();
    close_array();
    EXPECT_EQ(sequence_mem_offset, 2);
    EXPECT_STREQ(sequence_mem[1].identifier, "second list");
    // Values nested deeper than level 6 and at levels 2 and 4 are ignored.
    send_key("trk");
    open_array();
    send_integer(1);
    close_array();
    EXPECT_EQ(s_Level, 1);
}

TEST_F(ReaderTest, EveryNullWritesOneLine) {
    open_object();
    // The three nulls stand in an object and in an array, with and without a key before them, and
    // each writes its line all the same.
    send(JSON_EVENT_NULL);
    send_key("x");
    open_array();
    send(JSON_EVENT_NULL);
    send(JSON_EVENT_NULL);
    EXPECT_EQ(pending_stdout(), "null\nnull\nnull\n");
}

TEST_F(ReaderTest, LevelNeverDropsBelowZero) {
    close_array();
    close_object();
    EXPECT_EQ(s_Level, 0);
    // Shows that the level was held at 0 and not merely reported so: after two uncounted closes at
    // -2, this would give -1.
    open_array();
    EXPECT_EQ(s_Level, 1);
}

}  // namespace

namespace {

// Uses no ReaderTest fixture, because its hook would throw FatalEnd instead of letting the process
// end. EXPECT_DEATH runs the event in a child process and matches the text against its stderr.
TEST(ReaderDeathTest, AnEventThatTheParserNeverSendsStopsTheProcess) {
    EXPECT_DEATH(send(99), "Error: internal: unknown parser event 99\n");
}

}  // namespace
