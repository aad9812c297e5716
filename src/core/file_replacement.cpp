#include "core/file_replacement.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/run_state.h"

namespace {

// The longest file name part kept in a temporary's name, leaving room within the
// usual 255-byte limit for the dot and the unique suffix.
constexpr size_t KEPT_NAME_BYTES = 200;

// Fixed buffers: the fatal path and the signal handler read them and must not allocate.
char final_path[PATH_MAX];
char temporary_path[PATH_MAX + 16];
int pending_descriptor = -1;
volatile std::sig_atomic_t pending = false;
[[maybe_unused]] const bool registered =
    register_run_state("core/file_replacement: the pending output file", abandon_file_replacement);

constexpr int TERMINATION_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// An interrupted run (Ctrl-C, a job ended by its scheduler) removes the temporary too,
// then ends as the signal would have ended it.
void remove_and_end(int signal_number) {
    abandon_file_replacement();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void remove_on_termination_signals() {
    for (const int signal_number : TERMINATION_SIGNALS) {
        struct sigaction current;
        // A signal that the caller ignores stays ignored.
        if (::sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            std::signal(signal_number, remove_and_end);
        }
    }
}

// A regular file's name as it will be replaced: the file a symbolic link names.
int resolve_target(const char* target, bool exists) {
    if (exists) {
        if (realpath(target, final_path) == nullptr) return errno;
        return 0;
    }
    if (std::strlen(target) >= sizeof final_path) return ENAMETOOLONG;
    std::strcpy(final_path, target);
    return 0;
}

// "<directory>/.<name>.XXXXXX" beside final_path, for mkstemp.
int make_temporary_template() {
    const char* slash = std::strrchr(final_path, '/');
    const size_t directory_bytes = slash == nullptr ? 0 : static_cast<size_t>(slash - final_path) + 1;
    const char* name = final_path + directory_bytes;
    const size_t name_bytes = std::strlen(name) < KEPT_NAME_BYTES ? std::strlen(name) : KEPT_NAME_BYTES;
    const int written = std::snprintf(temporary_path, sizeof temporary_path, "%.*s.%.*s.XXXXXX",
                                      static_cast<int>(directory_bytes), final_path, static_cast<int>(name_bytes), name);
    if (written < 0 || static_cast<size_t>(written) >= sizeof temporary_path) return ENAMETOOLONG;
    return 0;
}

mode_t new_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

int begin_file_replacement(const char* target) {
    struct stat existing;
    const bool exists = ::stat(target, &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) return ::open(target, O_WRONLY | O_CLOEXEC);
    // A file the user may not write stays as it is, as it would for a write in place.
    if (exists && ::access(target, W_OK) != 0) return -1;

    int failure = resolve_target(target, exists);
    if (failure == 0) failure = make_temporary_template();
    if (failure != 0) {
        errno = failure;
        return -1;
    }
    // The signals wait while the temporary is created and registered: one that came in
    // between would leave it behind.
    remove_on_termination_signals();
    sigset_t termination, previous;
    sigemptyset(&termination);
    for (const int signal_number : TERMINATION_SIGNALS) sigaddset(&termination, signal_number);
    ::sigprocmask(SIG_BLOCK, &termination, &previous);
    const int descriptor = ::mkstemp(temporary_path);
    const int creation_failure = errno;
    if (descriptor >= 0) {
        pending_descriptor = descriptor;
        pending = true;
    }
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (descriptor < 0) {
        errno = creation_failure;
        return -1;
    }
    // mkstemp makes the file private; the result gets the mode the target had, or that
    // of a newly created file.
    ::fchmod(descriptor, exists ? existing.st_mode & 07777 : new_file_mode());
    return descriptor;
}

int finish_file_replacement() {
    if (!pending) return 0;
    int failure = 0;
    if (::fsync(pending_descriptor) != 0) {
        failure = errno;
    } else if (::rename(temporary_path, final_path) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        abandon_file_replacement();
        return failure;
    }
    pending = false;
    pending_descriptor = -1;
    return 0;
}

void abandon_file_replacement() {
    if (!pending) return;
    pending = false;
    pending_descriptor = -1;
    ::unlink(temporary_path);
}
