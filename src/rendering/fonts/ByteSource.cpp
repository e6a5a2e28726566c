/*
 * Reads byte ranges of a font from memory or from a regular file, giving the whole range or
 * nothing. Both sources check the range against a size fixed at construction.
 */
#include "rendering/fonts/ByteSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::rendering {

namespace {

bool in_bounds(uint64_t offset, uint64_t length, uint64_t size)
{
    // Subtracting avoids the wrap that offset + length could have: with size 100, offset 90 and
    // length 20, 20 <= 10 fails. The first test keeps the subtraction from going below zero.
    return offset <= size && length <= size - offset;
}

}

std::optional<std::string> MemoryByteSource::read(uint64_t offset, uint64_t length)
{
    if (!in_bounds(offset, length, m_bytes.size()))
        return std::nullopt;
    return std::string(reinterpret_cast<char const*>(m_bytes.data() + offset), length);
}

FileByteSource::FileByteSource(std::string const& path)
{
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    struct stat info;
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(m_fd);
        // Marks the source as not open, so neither read nor the destructor uses the closed
        // descriptor.
        m_fd = -1;
        return;
    }
    m_size = static_cast<uint64_t>(info.st_size);
}

FileByteSource::~FileByteSource()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<std::string> FileByteSource::read(uint64_t offset, uint64_t length)
{
    if (m_fd < 0 || !in_bounds(offset, length, m_size))
        return std::nullopt;
    std::string bytes(length, '\0');
    uint64_t done = 0;
    // pread may return fewer bytes than asked, so reading goes on from where it stopped. A result
    // of 0 means the file now ends before the recorded size, and the partial bytes are dropped.
    while (done < length) {
        ssize_t got = ::pread(m_fd, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
        if (got <= 0)
            return std::nullopt;
        done += static_cast<uint64_t>(got);
    }
    return bytes;
}

}
