// Runs a built binary on given standard input and captures what it writes, for the
// end-to-end tests. The input is given whole or streamed from a repeated pattern (so a
// gigabyte never sits in the test's memory); the child may run under an address-space
// limit, with its standard input or output taken from a given descriptor.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct ToolResult {
    std::string out;
    std::string err;
    int status = -1;            // exit status, or 128 + signal number
    long peak_resident_kb = 0;  // the child's largest resident set
};

struct ToolOptions {
    std::vector<std::string> args;                          // after the program name
    std::vector<std::pair<std::string, std::string>> env;  // added to the environment
    std::string binary = ALIGNCLUSTER_BINARY;
    rlim_t address_space_bytes = RLIM_INFINITY;  // set in the child before exec
    int stdin_fd = -1;          // given: the child reads this instead of the input
    bool stdin_closed = false;  // the child starts without standard input
    int stdout_fd = -1;         // given: the child writes its standard output here
};

// head, then unit repeated `repeats` times, then tail.
struct StreamedInput {
    std::string head;
    std::string unit;
    uint64_t repeats = 0;
    std::string tail;

    uint64_t size() const { return head.size() + unit.size() * repeats + tail.size(); }
};

namespace run_tool_detail {

// Produces the streamed input piece by piece; the repeated part comes from one block.
class InputCursor {
public:
    explicit InputCursor(const StreamedInput& input) : input_(input) {
        if (!input.unit.empty()) {
            const uint64_t units = std::max<uint64_t>(1, (uint64_t{1} << 20) / input.unit.size());
            for (uint64_t i = 0; i < units; ++i) block_ += input.unit;
        }
    }
    // The next bytes to write, or an empty range at the end.
    std::pair<const char*, size_t> next() const {
        if (offset_ < input_.head.size()) return {input_.head.data() + offset_, input_.head.size() - offset_};
        const uint64_t body = input_.unit.size() * input_.repeats;
        const uint64_t in_body = offset_ - input_.head.size();
        if (in_body < body) {
            const uint64_t left = body - in_body;
            const uint64_t at = in_body % block_.size();
            return {block_.data() + at, static_cast<size_t>(std::min<uint64_t>(left, block_.size() - at))};
        }
        const uint64_t in_tail = in_body - body;
        if (in_tail < input_.tail.size()) return {input_.tail.data() + in_tail, input_.tail.size() - in_tail};
        return {nullptr, 0};
    }
    void advance(size_t bytes) { offset_ += bytes; }

private:
    const StreamedInput& input_;
    std::string block_;
    uint64_t offset_ = 0;
};

}  // namespace run_tool_detail

inline ToolResult run_tool_streamed(const StreamedInput& input, const ToolOptions& options = {}) {
    // A tool that stops reading early must not kill the test with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // The tool must ignore SIGPIPE by itself; an ignored signal would survive exec.
        signal(SIGPIPE, SIG_DFL);
        dup2(options.stdin_fd >= 0 ? options.stdin_fd : in_pipe[0], STDIN_FILENO);
        dup2(options.stdout_fd >= 0 ? options.stdout_fd : out_pipe[1], STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
            close(fd);
        }
        if (options.stdin_closed) close(STDIN_FILENO);
        for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
        if (options.address_space_bytes != RLIM_INFINITY) {
            const rlimit limit{options.address_space_bytes, options.address_space_bytes};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(options.binary.c_str()));
        for (const auto& arg : options.args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(options.binary.c_str(), argv.data());
        _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);

    ToolResult result;
    run_tool_detail::InputCursor cursor(input);
    bool input_open = true;
    if (options.stdin_fd >= 0 || options.stdin_closed || cursor.next().second == 0) {
        close(in_pipe[1]);
        input_open = false;
    }
    bool out_open = true, err_open = true;
    char buffer[65536];
    while (out_open || err_open) {
        std::vector<pollfd> fds;
        if (input_open) fds.push_back({in_pipe[1], POLLOUT, 0});
        if (out_open) fds.push_back({out_pipe[0], POLLIN, 0});
        if (err_open) fds.push_back({err_pipe[0], POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (const pollfd& p : fds) {
            if (p.revents == 0) continue;
            if (p.fd == in_pipe[1]) {
                const auto [bytes, length] = cursor.next();
                const ssize_t n = write(in_pipe[1], bytes, length);
                if (n > 0) cursor.advance(static_cast<size_t>(n));
                // The end of the input, or a reader that went away.
                if (cursor.next().second == 0 || (n < 0 && errno != EAGAIN)) {
                    close(in_pipe[1]);
                    input_open = false;
                }
            } else {
                const ssize_t n = read(p.fd, buffer, sizeof buffer);
                std::string& target = p.fd == out_pipe[0] ? result.out : result.err;
                if (n > 0) {
                    target.append(buffer, static_cast<size_t>(n));
                } else {
                    close(p.fd);
                    (p.fd == out_pipe[0] ? out_open : err_open) = false;
                }
            }
        }
    }
    if (input_open) close(in_pipe[1]);
    int wait_status = 0;
    rusage usage{};
    wait4(child, &wait_status, 0, &usage);
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    result.peak_resident_kb = usage.ru_maxrss;
    return result;
}

inline ToolResult run_tool(const std::string& input, const ToolOptions& options = {}) {
    return run_tool_streamed(StreamedInput{.head = input}, options);
}

// Standard error with the number of the "Processing time" line replaced by N. Only a
// number in the form "%f" writes (digits, a point, six digits) is masked, so a line of
// any other form still fails the comparison.
inline std::string mask_processing_time(const std::string& err) {
    const std::string head = "Processing time: ", tail = " (ms)\n";
    const size_t start = err.find(head);
    if (start == std::string::npos) return err;
    const size_t number = start + head.size();
    const size_t end = err.find(tail, number);
    if (end == std::string::npos) return err;
    const size_t point = err.find('.', number);
    const auto digits = [&](size_t from, size_t to) {
        if (from >= to) return false;
        for (size_t i = from; i < to; ++i) {
            if (err[i] < '0' || err[i] > '9') return false;
        }
        return true;
    };
    if (point == std::string::npos || point > end || end - point != 7 || !digits(number, point) ||
        !digits(point + 1, end)) {
        return err;
    }
    return err.substr(0, number) + "N" + err.substr(end);
}

inline std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}
