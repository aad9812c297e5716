// The instruction sets the best shift search is built for, one record each: its name,
// the processor features it needs and every kernel it provides. The list is probed once
// when the program starts; the search runs the last set the processor runs unless the
// main thread chooses another (aligncluster-reference chooses the plain one, the tests
// each one in turn). Adding a set: one file instruction_set_<name>.cpp that builds the
// bodies for it and defines its record, and its record's name in the list of
// instruction_set.cpp.
#pragma once

#include <string_view>
#include <vector>

#include "compare/filter_steps.h"
#include "compare/shift_kernel.h"
#include "compare/short_pair_lanes.h"

struct InstructionSet {
    const char* name;
    const char* features;            // what the processor must have, as the compiler names it
    bool (*processor_runs)();
    TrackScoresKernel track_scores;  // none: the plain search, which reads the records
    ShortLaneSearch lane_search;     // the lane search of short pairs, with
    int lanes;                       // its pairs per vector
    const FilterSteps* filter;       // the candidate filter's vector steps
    // Per score style 0 ... 3, the shorter first track's length from which the filter
    // beats this set's scan of every shift (minCommon 0.2), measured with this set
    // forced in bench_kernels "filter/crossover/...": a narrower scan loses earlier.
    int filter_pays_from[4];
};

// Whether a set runs the plain search rather than kernels.
inline bool is_plain(const InstructionSet& set) { return set.track_scores == nullptr; }

// The plain search, defined by the measures.
const InstructionSet& plain_instruction_set();

// The set of that name, whether the processor runs it or not; none when no set has it.
const InstructionSet* instruction_set_named(std::string_view name);

// The sets this processor can run, the plain one first and the default last.
std::vector<const InstructionSet*> runnable_instruction_sets();

// The set the searches run. Set it on the main thread, outside the parallel loops; a
// set the processor cannot run is ignored.
const InstructionSet& search_instruction_set();
void set_search_instruction_set(const InstructionSet& set);
