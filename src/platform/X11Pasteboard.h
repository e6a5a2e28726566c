#pragma once

#include "platform/Pasteboard.h"

#include <chrono>
#include <memory>

namespace quarvel::platform {

struct X11PasteboardOptions {
    // Longest wait for each answer of the program that holds the clipboard.
    std::chrono::milliseconds read_step { 1000 };
    // Longest time one read may take, pieces included: a read goes on off the window's
    // thread, its progress shown, and the user may cancel it sooner.
    std::chrono::milliseconds read_total { 60000 };
    // Largest content read.
    size_t read_limit { 64u << 20 };
    // How long the program waits at exit for a clipboard manager to take its content.
    std::chrono::milliseconds save_wait { 2000 };
};

// The X11 CLIPBOARD selection through a connection of its own: one thread makes every Xlib
// call, with an unmapped window that owns the selection when the program writes, answers
// other programs from its copy until one of them takes the selection, and receives what the
// program reads. XFixes notifications of a new owner refresh the offered flavours. At exit a
// running clipboard manager is handed the content, so it outlives the program.
class X11Pasteboard final : public Pasteboard {
public:
    // `display_name` null: $DISPLAY.
    static stdx::ErrorOr<std::unique_ptr<X11Pasteboard>> open(char const* display_name = nullptr, X11PasteboardOptions = {});
    ~X11Pasteboard() override;

    stdx::ErrorOr<void> write(std::string_view text, std::optional<std::string_view> html) override;
    stdx::ErrorOr<std::string> read(PasteboardFlavour) override;
    // The read goes on on the connection's thread: pieces of an INCR transfer are counted as
    // they come, and a cancelled read stops taking them.
    std::shared_ptr<PasteboardReading> start_read(PasteboardFlavour, std::function<void()> on_end = {}) override;
    bool offers(PasteboardFlavour) const override;

    class Worker;

private:
    explicit X11Pasteboard(std::unique_ptr<Worker>);

    std::unique_ptr<Worker> m_worker;
};

}
