// Standard input for every process: process 0 reads it (a launcher gives it to process
// 0 alone) and broadcasts each block, so that every process parses the same bytes.
//
// While the document is read, the other processes wait for process 0 at each block and
// once more at the end. Process 0 alone writes the reader's "null" lines, so it alone
// can fail there; it then sends word of its failure in place of what they wait for,
// and they end with it.
#pragma once

#include <sys/types.h>

#include <cstddef>

// An InputBlockReader: what read(2) gave process 0, on every process, errno included.
ssize_t read_broadcast_block(char* block, size_t capacity);

// After the document was read, on every process: the last wait for process 0.
void end_broadcast_reading();

// Whether the document is still being read (from the start until end_broadcast_reading).
bool broadcast_reading();

// Process 0, failed while reading: tells the others, who then end quietly. Returns
// whether they took the word.
bool broadcast_reading_failure();
