// The end of a clustering run that finds no pair left to merge.
#pragma once

// Ends the process with "Error: No more scores!" and status 1. When an input track
// has no weight that the merge counts (every weight 0 as a whole number, which is also
// what a missing "weight" list gives), a second line names the first such track and
// says how to mend the document: merging two such tracks divides 0 by 0, and the NaN
// scores that follow are never chosen.
[[noreturn]] void end_with_no_more_scores();
