/*
 * Runs a callback in a forked child without root rights and reads the answer from its exit code: 0
 * is true, 77 means the identity could not be taken and gives nullopt, anything else, death by
 * signal included, is false.
 */
#include "support/Unprivileged.h"

#include <cerrno>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quarvel::test {

namespace {

constexpr int cannot_drop = 77;

}

std::optional<bool> run_as_unprivileged_user(std::function<bool()> const& body)
{
    pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        if (::geteuid() == 0) {
            // Groups must change before the user id, since a process that is no longer root may
            // not change them. Setting the saved ids too leaves no way back.
            if (::setgroups(0, nullptr) != 0 || ::setresgid(unprivileged_id, unprivileged_id, unprivileged_id) != 0
                || ::setresuid(unprivileged_id, unprivileged_id, unprivileged_id) != 0)
                ::_exit(cannot_drop);
        }
        if (::geteuid() != unprivileged_id || ::getegid() != unprivileged_id)
            ::_exit(cannot_drop);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    pid_t waited = -1;
    do
        waited = ::waitpid(child, &status, 0);
    while (waited < 0 && errno == EINTR);
    if (waited < 0)
        return false;
    if (WIFEXITED(status) && WEXITSTATUS(status) == cannot_drop)
        return std::nullopt;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}
