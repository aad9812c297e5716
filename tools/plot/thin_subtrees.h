// On rows of one pixel the brackets of small subtrees cannot be told apart and only
// fill the dendrogram with grey: such a subtree is drawn as one stroke, its tallest
// branch from its join to its leaves, and the joins inside it are left out.
#pragma once

#include <cstdint>
#include <vector>

#include "result_model.h"

constexpr double MAX_STROKE_ROW_HEIGHT = 1;  // rows this thin or thinner get strokes
constexpr double MIN_BRACKET_PIXELS = 8;     // a subtree whose rows span less is one stroke

enum class JoinDrawing : uint8_t {
    bracket,  // drawn as a join (and every leaf)
    stroke,   // the top of a thin subtree, drawn as one stroke
    inside,   // part of a stroke's subtree, not drawn
};

struct ThinSubtrees {
    std::vector<JoinDrawing> drawing;  // per sequence
    std::vector<int64_t> leaf_count;   // per sequence: leaves of its subtree
};

ThinSubtrees thin_subtrees(const ResultModel& document, double row_height);
