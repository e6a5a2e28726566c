#pragma once

#include "quarvel/StorageTestSupport.h"
#include "support/TestSupport.h"

#include <zip.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace quarvel::test {

struct ZipEntry {
    std::string name;
    std::string content;
    // Unix type and permission bits.
    uint32_t mode { 0100644 };
};

// A ZIP archive of the entries, in order (names ending in "/" are directories).
inline std::string make_zip(std::vector<ZipEntry> const& entries)
{
    TemporaryDirectory directory("quarvel-zip");
    auto path = (directory.path() / "archive.zip").string();
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (auto const& entry : entries) {
        zip_int64_t index;
        if (!entry.name.empty() && entry.name.back() == '/') {
            index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // With 0 as the last argument libzip neither copies nor frees the bytes; it reads them
            // in zip_close, so the entries must live until then.
            zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
            index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        }
        // ZIP keeps the Unix mode in the upper 16 bits of the external attributes, hence the
        // shift.
        zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, entry.mode << 16);
    }
    zip_close(archive);
    return read_file(path);
}

// A shell script that writes a line into a file.
inline std::string recording_script(std::string const& record, std::string const& line)
{
    // The line goes into the shell command unquoted, so the caller brings quotes of its own and
    // may name variables, which are expanded when the script runs.
    return "#!/bin/sh\nprintf '%s\\n' " + line + " >> '" + record + "'\n";
}

// Waits (without sleeping) for a file that another process writes; its text, or empty.
inline std::string wait_for_file(std::filesystem::path const& path)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        if (std::filesystem::exists(path, error)) {
            auto text = read_file(path);
            // The closing newline marks a finished line; a file caught half written is read again.
            if (!text.empty() && text.back() == '\n')
                return text;
        }
        std::this_thread::yield();
    }
    return {};
}

inline std::vector<std::string> directory_names(std::filesystem::path const& directory)
{
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    // A directory iterator has no fixed order, so the names are sorted to compare with a literal
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

}
