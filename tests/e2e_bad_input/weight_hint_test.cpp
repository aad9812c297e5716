// A run that ends in "No more scores!" because tracks weigh nothing: one more line names
// the first input track whose weights all count as 0 and says how to mend it. The first
// line stays as it is, and a run that ends so for another reason gets no hint.
#include "support/end_to_end.h"

namespace {

const std::string NO_MORE_SCORES = "Error: No more scores!\n";

std::string hint(int sequence, int track) {
    return "Hint: every weight of sequence " + std::to_string(sequence) + ", track " + std::to_string(track) +
           " is 0 (a missing weight is 0, and a weight counts as a whole number); give each value a weight (1 is "
           "usual)\n";
}

std::string three_sequences(const std::string& track_a, const std::string& track_b, const std::string& track_c,
                            const std::string& settings = "") {
    return "{" + settings + "\"sequencecount\":3,\"trackcount\":1,\"l\":[{\"tracks\":[" + track_a +
           "]},{\"tracks\":[" + track_b + "]},{\"tracks\":[" + track_c + "]}]}";
}

class WeightHint : public testing::TestWithParam<RunCase> {};

TEST_P(WeightHint, ExactStreamsAndStatus) { expect_run(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Runs, WeightHint,
    testing::Values(
        RunCase{"weights missing on the second track of every sequence",
                "{\"sequencecount\":3,\"trackcount\":2,\"l\":["
                "{\"tracks\":[{\"trk\":[1,2,3],\"weight\":[1,1,1]},{\"trk\":[1,2]}]},"
                "{\"tracks\":[{\"trk\":[1,2,3],\"weight\":[1,1,1]},{\"trk\":[1,2]}]},"
                "{\"tracks\":[{\"trk\":[3,2,3],\"weight\":[1,1,1]},{\"trk\":[1,2]}]}]}",
                "", NO_MORE_SCORES + hint(0, 1), 1, {"--quiet"}},
        RunCase{"weights below 1 count as 0",
                three_sequences("{\"trk\":[1,2,3],\"weight\":[0.5,0.9,0.99]}", "{\"trk\":[1,2,3],\"weight\":[0,0,0]}",
                                "{\"trk\":[3,2,3],\"weight\":[-0.5,0,0]}"),
                "", NO_MORE_SCORES + hint(0, 0), 1, {"--quiet"}},
        RunCase{"the first weightless track after a weighted one",
                "{\"sequencecount\":4,\"trackcount\":1,\"l\":[{\"tracks\":[{\"trk\":[1,2,3],\"weight\":[1,1,1]}]},"
                "{\"tracks\":[{\"trk\":[1,2,3]}]},{\"tracks\":[{\"trk\":[3,2,3]}]},{\"tracks\":[{\"trk\":[3,2,3]}]}]}",
                "", NO_MORE_SCORES + hint(1, 0), 1, {"--quiet"}},
        RunCase{"no hint when every track has weight",
                three_sequences("{\"trk\":[1],\"weight\":[1]}", "{\"trk\":[2],\"weight\":[1]}",
                                "{\"trk\":[3],\"weight\":[1]}", "\"scoreStyle\":7,"),
                "", NO_MORE_SCORES, 1, {"--quiet"}}));

// A weightless track in a run that does not end in the error: nothing is added.
TEST(WeightHint, ARunThatSucceedsGetsNoHint) {
    const ToolResult r = run_tool(three_sequences("{\"trk\":[1,2,3],\"weight\":[1,1,1]}", "{\"trk\":[1,2,3]}",
                                                  "{\"trk\":[3,2,3],\"weight\":[1,1,1]}"),
                                  {.args = {"--quiet"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

}  // namespace
