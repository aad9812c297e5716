// Runs a built binary on given standard input and captures what it writes, for the
// end-to-end tests.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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
    int status = -1;  // exit status, or 128 + signal number
};

struct ToolOptions {
    std::vector<std::string> args;                           // after the program name
    std::vector<std::pair<std::string, std::string>> env;   // added to the environment
    std::string binary = ALIGNCLUSTER_BINARY;
};

inline ToolResult run_tool(const std::string& input, const ToolOptions& options = {}) {
    // A tool that stops reading early must not kill the test with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        signal(SIGPIPE, SIG_DFL);
        dup2(in_pipe[0], STDIN_FILENO);
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
            close(fd);
        }
        for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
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
    size_t written = 0;
    bool input_open = true;
    if (input.empty()) {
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
                const ssize_t n = write(in_pipe[1], input.data() + written, input.size() - written);
                if (n > 0) written += static_cast<size_t>(n);
                if (n < 0 && errno != EAGAIN) written = input.size();  // reader went away
                if (written == input.size()) {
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
    waitpid(child, &wait_status, 0);
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    return result;
}

inline std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}
