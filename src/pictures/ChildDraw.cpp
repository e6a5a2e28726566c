/*
 * Runs a drawing in a forked child and brings its image or error text back through a pipe, so that
 * the parent can end it by killing the child. The child sends a head of ten bytes and then the
 * body; the parent reads the head, checks it, sizes a buffer from it and reads the body straight
 * into that. Between reads the parent looks at its own budget. The child spends from a copy of
 * that budget, so only the exceeded limit travels back. Both sides must agree on the head's
 * layout.
 */
#include "pictures/ChildDraw.h"

#include "stdx/ByteReader.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Clang tells of its address sanitizer by a feature, not a macro.
#if defined(__has_feature)
#    if __has_feature(address_sanitizer)
#        define QUARVEL_ADDRESS_SANITIZER 1
#    endif
#endif

namespace quarvel::pictures {

namespace {

// The child's answer: a kind byte, the budget's exceeded limit, then the width and height and
// the pixels of an image, or the length and text of an error.
constexpr uint8_t answer_image = 1;
constexpr uint8_t answer_error = 2;
// One byte of kind, one of limit and two numbers of four bytes; an error leaves the second number
// zero.
constexpr size_t answer_head = 10;
// What the child may allocate beyond what it was born with.
constexpr uint64_t child_allocation = uint64_t(768) << 20;
// How often the waiting parent looks at its budget while the child draws.
constexpr int look_every_ms = 20;

// A pipe takes a large image in pieces, so a short write moves on and the rest is tried again.
// Nothing to write counts as success, as for an empty message.
bool write_all(int fd, void const* data, size_t size)
{
    auto const* bytes = static_cast<char const*>(data);
    while (size > 0) {
        ssize_t const written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

// Lowest byte first, to match the parent's u32le_at(): 0x01020304 is sent as 04 03 02 01.
void put_answer_u32(char* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = char((value >> (8 * i)) & 0xff);
}

// Bounds what the child may allocate: its data as it was born, and a margin. Left out under
// the address sanitizer, whose shadow memory is counted as data.
void limit_child_memory()
{
#if !defined(__SANITIZE_ADDRESS__) && !defined(QUARVEL_ADDRESS_SANITIZER)
    // The limit covers data inherited through fork() too, so the present size has to be known
    // first. When it cannot be read, the child runs without this limit.
    int const fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char text[256] = {};
    ssize_t const read = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (read <= 0)
        return;
    // size resident shared text lib data dirty, in pages.
    uint64_t fields[7] = {};
    int field = 0;
    for (ssize_t i = 0; i < read && field < 7; ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            fields[field] = fields[field] * 10 + uint64_t(text[i] - '0');
        else if (text[i] == ' ')
            ++field;
    }
    // With 2500 data pages of 4096 bytes the child starts at 10,240,000 bytes and may grow to
    // 815,546,368.
    uint64_t const data = fields[5] * uint64_t(sysconf(_SC_PAGESIZE));
    rlimit limit { rlim_t(data + child_allocation), rlim_t(data + child_allocation) };
    (void)setrlimit(RLIMIT_DATA, &limit);
#endif
}

// Does not return: each way out is _exit(), so exit handlers and buffered output copied from the
// parent do not run a second time in the child.
[[noreturn]] void run_child(int fd, Draw const& draw, stdx::WorkBudget& budget)
{
    limit_child_memory();
    char head[answer_head] = {};
    try {
        auto drawn = draw(budget);
        // Set before either answer is sent, so a drawing that gave an image and one that failed
        // both report the limit they passed.
        head[1] = char(budget.exceeded());
        if (!drawn.is_error()) {
            auto const& image = drawn.value();
            head[0] = char(answer_image);
            put_answer_u32(head + 2, uint32_t(image.width));
            put_answer_u32(head + 6, uint32_t(image.height));
            bool const sent = write_all(fd, head, sizeof head) && write_all(fd, image.pixels.data(), image.pixels.size());
            ::_exit(sent ? 0 : 1);
        }
        std::string const message = drawn.error().chain();
        head[0] = char(answer_error);
        put_answer_u32(head + 2, uint32_t(message.size()));
        bool const sent = write_all(fd, head, sizeof head) && write_all(fd, message.data(), message.size());
        ::_exit(sent ? 0 : 1);
    } catch (...) {
        // Reached among others when the memory limit makes an allocation throw, so the text is a
        // literal that needs no allocation.
        std::string_view const message = "the picture could not be drawn";
        head[0] = char(answer_error);
        put_answer_u32(head + 2, uint32_t(message.size()));
        (void)(write_all(fd, head, sizeof head) && write_all(fd, message.data(), message.size()));
        ::_exit(1);
    }
}

}

stdx::ErrorOr<platform::RgbaImage> draw_in_child(Draw const& draw, stdx::WorkBudget& budget)
{
    if (!budget.in_time())
        return stdx::Report("the picture is past its budget");
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return stdx::Report(std::string("no pipe for the picture's drawing: ") + std::strerror(errno));
    pid_t const child = ::fork();
    if (child < 0) {
        // Kept before the pipe is closed, since close() may change errno.
        int const error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        return stdx::Report(std::string("no process for the picture's drawing: ") + std::strerror(error));
    }
    if (child == 0) {
        ::close(fds[0]);
        run_child(fds[1], draw, budget);
    }
    ::close(fds[1]);

    // The head, then the pixels or the message read straight into their place.
    char head[answer_head] = {};
    size_t head_read = 0;
    platform::RgbaImage image;
    std::string message;
    // Points into image.pixels or message, so neither may be resized or moved until the body is
    // complete.
    char* body = nullptr;
    size_t body_size = 0;
    size_t body_read = 0;
    bool complete = false;
    bool abandoned = false;
    while (!complete) {
        if (!budget.in_time()) {
            abandoned = true;
            break;
        }
        pollfd ready { fds[0], POLLIN, 0 };
        // The short timeout brings the loop back to the budget check even while the child sends
        // nothing.
        int const polled = ::poll(&ready, 1, look_every_ms);
        if (polled < 0 && errno != EINTR)
            break;
        if (polled <= 0)
            continue;
        bool const in_head = head_read < answer_head;
        ssize_t const got = in_head ? ::read(fds[0], head + head_read, answer_head - head_read) : ::read(fds[0], body + body_read, body_size - body_read);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the child closed its end before the answer was whole. This can be seen
        // because the parent closed its own copy of the writing end.
        if (got <= 0)
            break;
        if (!in_head) {
            body_read += size_t(got);
            complete = body_read == body_size;
            continue;
        }
        head_read += size_t(got);
        // The head may arrive in pieces too, and its numbers mean nothing until all ten bytes are
        // there.
        if (head_read < answer_head)
            continue;
        stdx::ByteReader answer(std::string_view(head, sizeof head));
        uint64_t const a = answer.u32le_at(2);
        uint64_t const b = answer.u32le_at(6);
        // The size is checked before memory is reserved for it: sides from 1 to 65535 and no more
        // pixels than the budget's limit. The product is taken in 64 bits, where it cannot
        // overflow.
        if (uint8_t(head[0]) == answer_image && a > 0 && b > 0 && a <= 0xffff && b <= 0xffff && a * b <= budget.limits().pixels) {
            image.width = int(a);
            image.height = int(b);
            image.pixels.resize(size_t(a * b * 4));
            body = reinterpret_cast<char*>(image.pixels.data());
            body_size = image.pixels.size();
        } else if (uint8_t(head[0]) == answer_error && a <= 4096) {
            message.resize(size_t(a));
            body = message.data();
            body_size = message.size();
        } else {
            break;
        }
        // An empty message is complete already; another read would ask for zero bytes and look
        // like the end of the pipe.
        complete = body_size == 0;
    }
    ::close(fds[0]);
    // Must come before waitpid(), which would otherwise wait for as long as the drawing runs.
    if (abandoned || !complete)
        ::kill(child, SIGKILL);
    int status = 0;
    // Reaps the child on every path so that no zombie stays behind. Its exit status is not looked
    // at: the answer alone decides.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    if (abandoned)
        return stdx::Report(std::string("the picture's drawing was stopped: past its budget of ") + std::string(stdx::limit_name(budget.exceeded())));
    if (!complete)
        return stdx::Report("the picture's drawing ended without an answer");
    // The byte is taken as a limit only if it lies in the enum's range; it then marks the parent's
    // budget as if the drawing had run here.
    if (auto const limit = static_cast<stdx::WorkBudget::Limit>(uint8_t(head[1])); limit != stdx::WorkBudget::Limit::None && limit <= stdx::WorkBudget::Limit::Stopped)
        budget.exceed(limit);
    if (uint8_t(head[0]) == answer_error)
        return stdx::Report(std::move(message));
    return image;
}

}
