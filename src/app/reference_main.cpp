// aligncluster-reference: the plain best shift search, the full row-best pass after
// every merge and the walks of both subtrees at every merge, the paths that define the
// result every fast path is compared with. The same program otherwise, so its output
// must match the tool's byte for byte.
#include "app/program.h"
#include "cluster/compute.h"
#include "cluster/run_steps.h"
#include "compare/instruction_set.h"

int main(int argc, char** argv) {
    set_search_instruction_set(plain_instruction_set());
    set_row_best_mode(RowBestMode::full_pass);
    set_subtree_placement(SubtreePlacement::walked);
    return run_program(argc, argv);
}
