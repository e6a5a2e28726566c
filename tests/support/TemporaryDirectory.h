/*
 * Gives a test its own scratch directory for the lifetime of an object, plus helpers that write
 * and read whole files byte for byte.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace quarvel::test {

// A fresh directory under the system's temporary directory, removed afterwards.
class TemporaryDirectory {
public:
    // The process id keeps parallel test processes apart and the counter, shared by all names,
    // keeps objects of one process apart: "log" in process 42 may give log-42-0, then log-42-1.
    explicit TemporaryDirectory(std::string const& name)
        : m_path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()) + "-" + std::to_string(s_counter++)))
    {
        // Process ids get reused, so a killed run may have left this path behind with old files.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TemporaryDirectory()
    {
        std::error_code error;
        // A test may have taken write permission from the directory, which would stop its entries
        // from being deleted. The error_code overloads keep the destructor from throwing.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(m_path, error);
    }
    TemporaryDirectory(TemporaryDirectory const&) = delete;
    TemporaryDirectory& operator=(TemporaryDirectory const&) = delete;

    std::filesystem::path const& path() const { return m_path; }
    std::string string() const { return m_path.string(); }

private:
    static inline int s_counter = 0;
    std::filesystem::path m_path;
};

inline void write_text(std::filesystem::path const& path, std::string const& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

inline std::string read_text(std::filesystem::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

}
