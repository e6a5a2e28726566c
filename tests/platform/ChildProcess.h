#pragma once

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>

namespace quarvel::test {

// The child's exit status once it has ended within `patience`; -1 when it was killed by a
// signal, or killed here after the patience ran out.
inline int wait_for_exit(pid_t pid, std::chrono::seconds patience = std::chrono::seconds(60))
{
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0)
            return -1;
        std::this_thread::yield();
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

}
