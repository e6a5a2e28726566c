#pragma once

#include <functional>
#include <optional>

namespace quarvel::test {

// The user "nobody" (uid and gid 65534).
inline constexpr unsigned unprivileged_id = 65534;

// Runs `body` in a child process as the user "nobody", whoever runs the tests: a run as root
// drops its privileges in the child. Gives whether `body` returned true there, or nothing when
// the child could not become that user (the caller skips, saying so). `body` must not use the
// test framework's assertions: they would not reach the parent.
std::optional<bool> run_as_unprivileged_user(std::function<bool()> const& body);

}
