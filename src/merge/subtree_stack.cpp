#include "merge/subtree_stack.h"

#include "core/fatal.h"

void SubtreeStack::push(int32_t position, uint32_t offset) {
    // Only a cycle among the child links could fill the buffer; merges never make one.
    if (size == 2 * MAX_SEQUENCES) fatal("Error: subtree holds more than %d sequences\n", size);
    entries[size++] = SubtreeEntry{position, offset};
}
