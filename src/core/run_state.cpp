#include "core/run_state.h"

namespace {

struct RunStatePiece {
    const char* name;
    void (*reset)();
};

// Built on first use: registrations run during static initialisation, in any order of
// the files.
std::vector<RunStatePiece>& pieces() {
    static std::vector<RunStatePiece> registered;
    return registered;
}

}  // namespace

bool register_run_state(const char* name, void (*reset)()) {
    pieces().push_back(RunStatePiece{name, reset});
    return true;
}

void reset_run_state() {
    for (const RunStatePiece& piece : pieces()) {
        if (piece.reset != nullptr) piece.reset();
    }
}

std::vector<std::string> run_state_names() {
    std::vector<std::string> names;
    for (const RunStatePiece& piece : pieces()) names.emplace_back(piece.name);
    return names;
}
