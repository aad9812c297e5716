// aligncluster-export: writes a result document of aligncluster as a linkage matrix,
// a Newick tree, flat clusters, aligned rows or cluster profiles.
#include "export_run.h"

int main(int argc, char** argv) { return run_export(argc, argv); }
