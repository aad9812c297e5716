// Reads a result document of aligncluster into a ResultModel, streamed through the
// project's JSON parser, and checks what the side tools rely on: the children form a
// forest, every field of the tree is a number of its kind, shifts fit 32 bits and no
// height overflows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "result_model.h"

// No result holds more: the inputs and the clusters of the largest run.
constexpr size_t MOST_RESULT_SEQUENCES = 2 * 65535 - 1;

// What the reader keeps besides the tree and each track's length, and its bounds.
struct ResultReading {
    int64_t track = -1;           // the values of this track index only; -1: of every one
    bool leaf_values = false;     // keep the values of input sequences
    bool cluster_values = false;  // keep the values of clusters
    bool weights = false;         // keep the weights beside the values kept
    bool names = false;           // keep the tracks' names
    size_t most_sequences = MOST_RESULT_SEQUENCES;
    // Ends the process (it must not return) when the document holds more than
    // `most_sequences`, in the tool's own words.
    void (*too_many_sequences)(const std::string& source, size_t most) = nullptr;
    // Memory the sequences, tracks, texts and values kept may take; 0: no bound. Past
    // it the document is refused as needing too much memory to `purpose`.
    size_t most_bytes = 0;
    const char* purpose = "read";
};

// Reads the document in `file` (the "null" lines that may precede it are skipped). On
// any fault prints one "Error: ..." line naming `source` and ends with status 1.
ResultModel read_result_model(std::FILE* file, const std::string& source, const ResultReading& reading);
