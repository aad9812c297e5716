#include "thin_subtrees.h"

ThinSubtrees thin_subtrees(const ResultModel& document, double row_height) {
    const auto& sequences = document.sequences;
    const size_t count = sequences.size();
    ThinSubtrees thin;
    thin.drawing.assign(count, JoinDrawing::bracket);
    thin.leaf_count.assign(count, 1);
    // Children precede their cluster: counted in document order, decided in reverse, so
    // that a parent's drawing is known before its children's.
    for (size_t p = 0; p < count; ++p) {
        const ResultSequence& s = sequences[p];
        if (is_leaf(s)) continue;
        thin.leaf_count[p] = thin.leaf_count[static_cast<size_t>(s.ss1)] + thin.leaf_count[static_cast<size_t>(s.ss2)];
    }
    if (row_height > MAX_STROKE_ROW_HEIGHT) return thin;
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
