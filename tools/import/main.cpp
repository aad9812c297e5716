// aligncluster-import: turns CSV or TSV tables or NumPy arrays of profiles into an
// input document of aligncluster.
#include "import_run.h"

int main(int argc, char** argv) { return run_import(argc, argv); }
