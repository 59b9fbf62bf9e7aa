#pragma once

// Runs a program as a build or CI would: its own process, no display, its
// exit code and what it printed, killed when it hangs.

#include <csignal>
#include <cstdlib>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vornesk::testing {

struct ProcessRun {
    int exitCode = -1; // -1: killed by a signal (or by the timeout)
    int signal = 0;
    bool timedOut = false;
    std::string out;
    std::string err;
};

// No display: a command that opened a window would fail at once. `pathFirst`
// comes on PATH before the system's folders.
inline std::vector<std::string> NoDisplay(const std::string& pathFirst = {}) {
    return {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=xcb", "LANG=C.UTF-8",
            "PATH=" + (pathFirst.empty() ? "" : pathFirst + ":") + "/usr/bin:/bin:/usr/sbin:/sbin"};
}

// Where a program runs and what it finds on PATH before the system's folders;
// by default the caller's folder and the system's PATH alone.
struct RunIn {
    std::string workDir;
    std::string pathFirst;
};

// Runs `argv` with NoDisplay(in.pathFirst), or with `environment` when given.
inline ProcessRun RunProcess(const std::vector<std::string>& argv, int timeoutSeconds = 20,
                             const RunIn& in = {},
                             std::optional<std::vector<std::string>> given = std::nullopt) {
    ProcessRun run;
    int outPipe[2], errPipe[2];
    if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    if (!in.workDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, in.workDir.c_str());
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> environment = given ? std::move(*given) : NoDisplay(in.pathFirst);
    std::vector<char*> env;
    for (std::string& entry : environment)
        env.push_back(entry.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (spawned != 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        return run;
    }
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    while (open > 0) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const long elapsedMs = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1'000'000;
        if (elapsedMs > timeoutSeconds * 1000L) {
            run.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        if (::poll(fds, 2, 100) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& fd : fds)
        if (fd.fd >= 0)
            ::close(fd.fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    return run;
}

} // namespace vornesk::testing
