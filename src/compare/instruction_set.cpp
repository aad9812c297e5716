#include "compare/instruction_set.h"

#include "core/run_state.h"

extern const InstructionSet plain_set, portable_set, avx2_set, avx512_set;

namespace {

// In order of preference, the plain search first and the widest set last.
const InstructionSet* const ALL_SETS[] = {&plain_set, &portable_set, &avx2_set, &avx512_set};

std::vector<const InstructionSet*> probe() {
    __builtin_cpu_init();
    std::vector<const InstructionSet*> runnable;
    for (const InstructionSet* set : ALL_SETS) {
        if (set->processor_runs()) runnable.push_back(set);
    }
    return runnable;
}

// Probed once, at the first use (during static initialisation, see below), before any
// thread runs; read-only since. Local statics, so that another file's static
// initialisation may ask for them too.
const std::vector<const InstructionSet*>& runnable_sets() {
    static const std::vector<const InstructionSet*> sets = probe();
    return sets;
}

// Only read by the searches; the main thread may set another outside the parallel loops.
const InstructionSet*& chosen_set() {
    static const InstructionSet* chosen = runnable_sets().back();
    return chosen;
}
const bool probed_at_start = chosen_set() != nullptr;
[[maybe_unused]] const bool registered = register_run_state("compare/instruction_set: the chosen set", [] {
    chosen_set() = runnable_sets().back();
});
// The per-thread copies of the kernels and lane searches that every set's file builds
// from shift_kernel_body.inc and short_lane_body.inc.
[[maybe_unused]] const bool kernels_registered =
    register_run_state("compare/shift_kernel_body.inc, short_lane_body.inc: per-thread copies", nullptr);

}  // namespace

const InstructionSet& plain_instruction_set() { return plain_set; }

const InstructionSet* instruction_set_named(std::string_view name) {
    for (const InstructionSet* set : ALL_SETS) {
        if (name == set->name) return set;
    }
    return nullptr;
}

std::vector<const InstructionSet*> runnable_instruction_sets() { return runnable_sets(); }

const InstructionSet& search_instruction_set() { return *chosen_set(); }

void set_search_instruction_set(const InstructionSet& set) {
    for (const InstructionSet* runnable : runnable_sets()) {
        if (runnable == &set) chosen_set() = runnable;
    }
}
