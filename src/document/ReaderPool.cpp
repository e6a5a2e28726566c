#include "document/ReaderPool.h"

#include "stdx/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::document {

namespace {

std::string kind_of(mode_t mode)
{
    if (S_ISDIR(mode))
        return "it is a folder";
    if (S_ISFIFO(mode))
        return "it is a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "it is a device";
    if (S_ISSOCK(mode))
        return "it is a socket";
    return "it is not a regular file";
}

std::string too_large(uint64_t size, uint64_t max_size)
{
    return "it is too large (" + std::to_string(size) + " bytes; at most " + std::to_string(max_size) + " are read)";
}

}

stdx::ErrorOr<std::string> read_regular_file(std::string const& path, uint64_t max_size, std::optional<FileStamp>* stamp)
{
    // Checked before opening: opening some devices has effects of its own.
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return stdx::Report(std::string("it cannot be read: ") + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return stdx::Report(kind_of(info.st_mode));
    // Without waiting: what replaced the file since cannot block the reader.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return stdx::Report(std::string("it cannot be read: ") + std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer { fd };
    if (::fstat(fd, &info) != 0)
        return stdx::Report(std::string("it cannot be read: ") + std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return stdx::Report(kind_of(info.st_mode));
    uint64_t const reported = static_cast<uint64_t>(info.st_size);
    if (reported > max_size)
        return stdx::Report(too_large(reported, max_size));

    std::string bytes;
    // Room for the whole file and one byte more, which shows a file that grew past its size;
    // no more, as many small files may wait in memory at once.
    bytes.resize(std::min<uint64_t>(std::max<uint64_t>(reported + 1, 4096), max_size + 1));
    size_t done = 0;
    while (true) {
        if (done == bytes.size()) {
            if (done > max_size)
                return stdx::Report(too_large(done, max_size));
            bytes.resize(std::min<uint64_t>(static_cast<uint64_t>(bytes.size()) * 2, max_size + 1));
        }
        ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return stdx::Report(std::string("it cannot be read: ") + std::strerror(errno));
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    if (done > max_size)
        return stdx::Report(too_large(done, max_size));
    bytes.resize(done);
    if (stamp)
        *stamp = FileStamp::of_descriptor(fd);
    return bytes;
}

ReaderPool::ReaderPool(size_t threads, uint64_t max_size, std::function<void()> finished)
    : m_max_size(max_size)
    , m_finished_callback(std::move(finished))
{
    for (size_t i = 0; i < threads; ++i)
        m_threads.emplace_back([this](std::stop_token stop) { work(stop); });
}

ReaderPool::~ReaderPool()
{
    for (auto& thread : m_threads)
        thread.request_stop();
    m_job_ready.notify_all();
    m_threads.clear();
}

FileRead ReaderPool::run(Job job)
{
    FileRead read { std::move(job.path), job.flag, job.describe, job.generation, std::string(), std::nullopt };
    // What a save killed before it ended left beside the document goes once this run reads it.
    if (!read.describe) {
        auto folder = std::filesystem::path(read.path).parent_path().string();
        bool first = false;
        {
            std::lock_guard guard(m_mutex);
            first = m_swept.insert(folder).second;
        }
        if (first)
            stdx::AtomicFile::remove_stale_temporaries_beside(read.path);
    }
    auto bytes = read_regular_file(read.path, m_max_size, &read.stamp);
    if (bytes.is_error())
        read.result = bytes.error().message();
    else
        read.result = std::make_shared<std::string const>(bytes.release_value());
    return read;
}

void ReaderPool::read(std::string path, bool flag, uint64_t generation, bool describe)
{
    Job job { std::move(path), flag, describe, generation };
    if (m_threads.empty()) {
        FileRead done = run(std::move(job));
        std::lock_guard guard(m_mutex);
        m_finished.push_back(std::move(done));
        return;
    }
    {
        std::lock_guard guard(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_job_ready.notify_one();
}

std::vector<FileRead> ReaderPool::take_finished()
{
    std::lock_guard guard(m_mutex);
    return std::exchange(m_finished, {});
}

void ReaderPool::work(std::stop_token stop)
{
    while (true) {
        Job job;
        {
            std::unique_lock guard(m_mutex);
            if (!m_job_ready.wait(guard, stop, [&] { return !m_jobs.empty(); }))
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        FileRead done = run(std::move(job));
        {
            std::lock_guard guard(m_mutex);
            m_finished.push_back(std::move(done));
        }
        if (m_finished_callback)
            m_finished_callback();
    }
}

}
