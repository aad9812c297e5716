// The two fixed-size records of the system and the result types of a comparison.
// Every record has its arrays inline at full capacity, so a pool is one allocation and
// a record is found by arithmetic on positions. Field order and types are fixed: the
// byte counts in allocation messages are record counts times these sizes.
#pragma once

#include <cstdint>

constexpr int MAX_TRACK_LENGTH = 1024;
constexpr int MAX_SEQUENCES = 65535;
constexpr int SLOT_TABLE_SIZE = MAX_SEQUENCES + 1;

// -1e30 in single precision (bit pattern 0xF149F2CA): a score that is not above it is
// never chosen.
constexpr float SENTINEL_SCORE = -1e30f;

constexpr int TRACK_NAME_BYTES = 64;
constexpr int IDENTIFIER_BYTES = 128;

// Text fields hold at most their capacity and carry no terminator when full: use
// stored_text_length() to read them.
struct Track {
    uint8_t active;
    float avg;
    float sum;
    float min;
    float max;
    float deviation;
    char name[TRACK_NAME_BYTES];
    float trk[MAX_TRACK_LENGTH];
    uint16_t trk_len;
    float weight[MAX_TRACK_LENGTH];
    uint16_t weight_len;
};

struct Sequence {
    float minY;
    float maxY;
    int32_t alignmentshift;
    uint8_t mirrored;
    char identifier[IDENTIFIER_BYTES];
    int32_t index;
    int32_t ntracks;
    float distance;
    int32_t shift;
    int32_t cutstart;
    int32_t cutend;
    int32_t ss1;
    int32_t ss2;
    int32_t order;
    int32_t treesize;
};

// The result of one best shift search and the cell type of the packed score matrix.
struct ScoreEntry {
    float score;
    int16_t shift;
    uint8_t mirrored;
};

// The best cell of one matrix row, with its position.
struct RowBest {
    float score;
    int16_t shift;
    uint8_t mirrored;
    uint16_t row;
    uint16_t col;
};

static_assert(sizeof(Track) == 8288, "Track layout changed");
static_assert(sizeof(Sequence) == 184, "Sequence layout changed");
static_assert(sizeof(ScoreEntry) == 8, "ScoreEntry layout changed");
static_assert(sizeof(RowBest) == 12, "RowBest layout changed");

// Length of a fixed-capacity text field: up to its first zero byte, at most its capacity.
inline int stored_text_length(const char* field, int capacity) {
    int n = 0;
    while (n < capacity && field[n] != '\0') ++n;
    return n;
}
