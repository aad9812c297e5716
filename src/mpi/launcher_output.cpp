#include "mpi/launcher_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Open MPI tells each process the address of the daemon that started it and of the
// launcher: the same address means the launcher itself started this process.
bool started_by_the_launcher_itself() {
    const char* launcher = std::getenv("OMPI_MCA_orte_hnp_uri");
    const char* daemon = std::getenv("OMPI_MCA_orte_local_daemon_uri");
    return launcher != nullptr && daemon != nullptr && std::strcmp(launcher, daemon) == 0;
}

std::string fd_path(pid_t pid, const char* folder, int fd = -1) {
    char path[64];
    if (fd >= 0) {
        std::snprintf(path, sizeof path, "/proc/%d/%s/%d", static_cast<int>(pid), folder, fd);
    } else {
        std::snprintf(path, sizeof path, "/proc/%d/%s", static_cast<int>(pid), folder);
    }
    return path;
}

// Reads `pid`'s /proc fdinfo of descriptor `fd` line by line until `parse` takes one;
// false when none does or the descriptor is not open.
template <typename Parse>
bool read_fdinfo(pid_t pid, int fd, Parse parse) {
    FILE* info = std::fopen(fd_path(pid, "fdinfo", fd).c_str(), "r");
    if (info == nullptr) return false;
    bool found = false;
    char line[128];
    while (!found && std::fgets(line, sizeof line, info) != nullptr) found = parse(line);
    std::fclose(info);
    return found;
}

// The open flags of `pid`'s descriptor `fd`, -1 when it is not open.
long descriptor_flags(pid_t pid, int fd) {
    unsigned long flags = 0;
    const bool found =
        read_fdinfo(pid, fd, [&](const char* line) { return std::sscanf(line, "flags: %lo", &flags) == 1; });
    return found ? static_cast<long>(flags) : -1;
}

// The number of the terminal whose master side `pid`'s descriptor `fd` is, or -1.
long terminal_master_index(pid_t pid, int fd) {
    long index = -1;
    const bool found = read_fdinfo(
        pid, fd, [&](const char* line) { return std::sscanf(line, "tty-index: %ld", &index) == 1 && index >= 0; });
    return found ? index : -1;
}

// What this process's standard output is: a pipe (by its inode) or the terminal side
// of a pseudo-terminal (by its number), the two forms Open MPI gives it.
struct OutputEnd {
    std::string pipe;   // "pipe:[inode]", or empty
    long terminal = -1;
};

OutputEnd standard_output_end() {
    OutputEnd end;
    char target[64];
    const ssize_t length = readlink("/proc/self/fd/1", target, sizeof target - 1);
    if (length <= 0) return end;
    target[length] = '\0';
    if (std::strncmp(target, "pipe:[", 6) == 0) end.pipe = target;
    if (std::sscanf(target, "/dev/pts/%ld", &end.terminal) != 1) end.terminal = -1;
    return end;
}

// Whether `pid` holds the other end of this process's standard output: then it is
// what forwards it, not some program between.
bool reads_standard_output(pid_t pid, const OutputEnd& end) {
    if (end.pipe.empty() && end.terminal < 0) return false;
    const std::string folder = fd_path(pid, "fd");
    DIR* entries = opendir(folder.c_str());
    if (entries == nullptr) return false;
    bool found = false;
    while (!found) {
        const dirent* entry = readdir(entries);
        if (entry == nullptr) break;
        char target[64];
        const ssize_t length = readlinkat(dirfd(entries), entry->d_name, target, sizeof target - 1);
        if (length <= 0) continue;
        target[length] = '\0';
        if (!end.pipe.empty()) {
            found = end.pipe == target;
        } else if (std::strcmp(target, "/dev/ptmx") == 0 || std::strcmp(target, "/dev/pts/ptmx") == 0) {
            found = terminal_master_index(pid, std::atoi(entry->d_name)) == end.terminal;
        }
    }
    closedir(entries);
    return found;
}

// A copy of `pid`'s descriptor `fd` sharing its open file (offset and flags), or -1
// where the kernel does not allow it.
int copy_descriptor(pid_t pid, int fd) {
    const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (process < 0) return -1;
    const int copy = static_cast<int>(syscall(SYS_pidfd_getfd, process, fd, 0));
    close(process);
    return copy;
}

// A descriptor whose every write fails with EBADF, as writes to a closed one do,
// without leaving descriptor 1 free for the next file opened.
int closed_output() { return open("/dev/null", O_RDONLY | O_CLOEXEC); }

}  // namespace

void take_launcher_standard_output() {
    if (!started_by_the_launcher_itself()) return;
    const pid_t launcher = getppid();
    if (!reads_standard_output(launcher, standard_output_end())) return;

    // A launcher started with its standard output closed has since opened descriptor 1
    // for its own use (close-on-exec, or for reading): never write there.
    const long flags = descriptor_flags(launcher, STDOUT_FILENO);
    const bool launcher_output_closed = flags < 0 || (flags & O_CLOEXEC) != 0 || (flags & O_ACCMODE) == O_RDONLY;
    const int target = launcher_output_closed ? closed_output() : copy_descriptor(launcher, STDOUT_FILENO);
    if (target < 0) return;
    dup2(target, STDOUT_FILENO);
    close(target);
}
