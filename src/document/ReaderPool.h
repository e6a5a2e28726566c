#pragma once

#include "document/FileStamp.h"
#include "stdx/ErrorOr.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace quarvel::document {

// Reads a file whole, refusing anything but a regular file (a FIFO, a device or a folder never
// blocks the reader: it is opened without waiting and refused) and files past `max_size`.
// `stamp`, when given, takes the stamp of the file that was read.
stdx::ErrorOr<std::string> read_regular_file(std::string const& path, uint64_t max_size, std::optional<FileStamp>* stamp = nullptr);

// A file read for the loader: its content, or why it could not be read.
struct FileRead {
    std::string path;
    bool flag { false };
    // Read for a description of the file, not for its record.
    bool describe { false };
    // The loader's reset count when the read began.
    uint64_t generation { 0 };
    std::variant<std::shared_ptr<std::string const>, std::string> result;
    std::optional<FileStamp> stamp;
};

// A few threads that read files for the loader, one file at a time each; finished reads wait
// in a list that the loader takes whole. With no threads, a read is done at once by the caller.
class ReaderPool {
public:
    // `finished`, when given, is called on the reading thread after each read is listed.
    ReaderPool(size_t threads, uint64_t max_size, std::function<void()> finished = {});
    ~ReaderPool();
    ReaderPool(ReaderPool const&) = delete;
    ReaderPool& operator=(ReaderPool const&) = delete;

    void read(std::string path, bool flag, uint64_t generation, bool describe = false);
    // The finished reads, oldest first.
    std::vector<FileRead> take_finished();

private:
    struct Job {
        std::string path;
        bool flag;
        bool describe;
        uint64_t generation;
    };
    void work(std::stop_token);
    FileRead run(Job);

    uint64_t m_max_size;
    std::function<void()> m_finished_callback;
    std::mutex m_mutex;
    std::condition_variable_any m_job_ready;
    std::deque<Job> m_jobs;
    std::vector<FileRead> m_finished;
    // Folders whose killed saves' temporary files were cleared this run.
    std::set<std::string> m_swept;
    std::vector<std::jthread> m_threads;
};

}
