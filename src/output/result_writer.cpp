/*
 * Writes the settings and the pools as nested JSON objects: the document calls for each sequence,
 * and each sequence for its tracks. Punctuation and keys are literals, so the order of the calls
 * is the layout of the document. The format given at the top is handed down to every float. A
 * comma goes before each list element but the first, so an empty list comes out as [].
 */
#include "output/result_writer.h"

#include "core/state.h"
#include "output/json_emit.h"

void output_json(NumberFormat format) {
    emit_literal("{\"mergeStyle\":");
    emit_int(mergeStyle);
    emit_literal(",\"scoreStyle\":");
    // The key differs from the variable's name, as for normType below: renaming a variable must
    // leave the key alone.
    emit_int(scoreType);
    emit_literal(",\"normalization\":");
    emit_int(normType);
    emit_literal(",\"weighting\":");
    emit_int(weighting);
    emit_literal(",\"usemirroring\":");
    emit_int(usemirroring);
    emit_literal(",\"cuts\":");
    emit_float(cuts, format);
    emit_literal(",\"minCommon\":");
    emit_float(minCommon, format);
    emit_literal(",\"sequencelist\":[");
    for (int32_t p = 0; p < sequence_mem_offset; ++p) {
        if (p > 0) stdout_write_char(',');
        sequence_to_json(sequence_mem[p], format);
    }
    emit_literal("]}");
}

void sequence_to_json(const Sequence& sequence, NumberFormat format) {
    emit_literal("{\"identifier\":\"");
    emit_string_contents(sequence.identifier, IDENTIFIER_BYTES);
    emit_literal("\",\"tracks\":[");
    // Each sequence owns a block of trackcount consecutive tracks: with trackcount 3, index 5
    // starts at track 15. ntracks must not exceed trackcount, or the loop would run into the next
    // block. The product is taken in 64 bits so that it cannot overflow 32.
    const int64_t first_track = int64_t{sequence.index} * trackcount;
    for (int32_t t = 0; t < sequence.ntracks; ++t) {
        if (t > 0) stdout_write_char(',');
        track_to_json(track_mem[first_track + t], format);
    }
    emit_literal("],\"order\":");
    emit_int(sequence.order);
    emit_literal(",\"ss1\":");
    emit_int(sequence.ss1);
    emit_literal(",\"ss2\":");
    emit_int(sequence.ss2);
    emit_literal(",\"cutstart\":");
    emit_int(sequence.cutstart);
    emit_literal(",\"cutend\":");
    emit_int(sequence.cutend);
    emit_literal(",\"treesize\":");
    emit_int(sequence.treesize);
    emit_literal(",\"distance\":");
    emit_float(sequence.distance, format);
    emit_literal(",\"mirrored\":");
    emit_int(sequence.mirrored);
    emit_literal(",\"shift\":");
    emit_int(sequence.shift);
    emit_literal(",\"alignmentshift\":");
    emit_int(sequence.alignmentshift);
    stdout_write_char('}');
}

void track_to_json(const Track& track, NumberFormat format) {
    emit_literal("{\"name\":\"");
    emit_string_contents(track.name, TRACK_NAME_BYTES);
    emit_literal("\",\"trk\":[");
    for (int i = 0; i < track.trk_len; ++i) {
        if (i > 0) stdout_write_char(',');
        emit_float(track.trk[i], format);
    }
    emit_literal("],\"weight\":[");
    // The same trk_len bounds both lists, so entry i of one pairs with entry i of the other.
    for (int i = 0; i < track.trk_len; ++i) {
        if (i > 0) stdout_write_char(',');
        emit_float(track.weight[i], format);
    }
    emit_literal("],\"active\":");
    emit_int(track.active);
    stdout_write_char('}');
}
