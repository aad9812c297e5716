#include "thin_subtrees.h"

ThinSubtrees thin_subtrees(const ResultModel& document, double row_height) {
    const auto& sequences = document.sequences;
    const size_t count = sequences.size();
    ThinSubtrees thin;
    thin.drawing.assign(count, JoinDrawing::bracket);
    thin.leaf_count = leaf_counts(document);
    if (row_height > MAX_STROKE_ROW_HEIGHT) return thin;
    // Children precede their cluster: decided in reverse document order, so that a
    // parent's drawing is known before its children's.
    for (size_t p = count; p-- > 0;) {
        if (is_leaf(sequences[p])) continue;
        const int64_t up = document.parent[p];
        if (up >= 0 && thin.drawing[static_cast<size_t>(up)] != JoinDrawing::bracket) {
            thin.drawing[p] = JoinDrawing::inside;
        } else if (static_cast<double>(thin.leaf_count[p]) * row_height < MIN_BRACKET_PIXELS) {
            thin.drawing[p] = JoinDrawing::stroke;
        }
    }
    return thin;
}
