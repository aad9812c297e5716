// Standard input for every process: process 0 reads it (a launcher gives it to process
// 0 alone) and broadcasts each block, so that every process parses the same bytes.
#pragma once

#include <sys/types.h>

#include <cstddef>

// An InputBlockReader: what read(2) gave process 0, on every process, errno included.
ssize_t read_broadcast_block(char* block, size_t capacity);
