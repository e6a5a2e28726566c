#pragma once

#include <unistd.h>
#include <utility>

namespace quarvel::stdx {

// An open file descriptor, closed when it goes (negative: none).
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(FileDescriptor const&) = delete;
    FileDescriptor& operator=(FileDescriptor const&) = delete;

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    // Closes now, reporting the close's own failure (a write the kernel deferred).
    bool close() { return ::close(release()) == 0; }

private:
    int m_fd;
};

}
