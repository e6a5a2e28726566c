#pragma once

#include "stdx/ErrorOr.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace quarvel::stdx {

// Replaces a file whole or not at all: the new content goes to a fresh
// "tmp-{16 hex digits}.docx" in `temp_dir` (created with mode 0700 when missing;
// the file exclusive, never through a symlink, mode 0600), is synced, takes the
// target's mode (else 0644 less the umask) and is renamed over the target, whose
// directory is then synced. On failure the temporary file is removed and the
// target is untouched.
class AtomicFile {
public:
    using Writer = std::function<stdx::ErrorOr<void>(int fd)>;
    using RandomSource = std::function<std::uint64_t()>;

    static stdx::ErrorOr<void> write(std::filesystem::path const& target, std::filesystem::path const& temp_dir, Writer const& writer);
    static stdx::ErrorOr<void> write(std::filesystem::path const& target, std::filesystem::path const& temp_dir, std::string_view bytes);

    // As write(), drawing the temporary names' numbers from `random`.
    static stdx::ErrorOr<void> write(std::filesystem::path const& target, std::filesystem::path const& temp_dir, Writer const& writer, RandomSource const& random);

    // "tmp-{16 lower-case hex digits}.docx".
    static std::string temporary_name(std::uint64_t number);
};

}
