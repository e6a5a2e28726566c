#include "quarvel/Application.h"

#include "platform/InputQueue.h"
#include "platform/Modifiers.h"

namespace quarvel::app {

// Step 10: the window's shortcuts, zoom gestures and the document's keys.
void Application::handle_frame_input(Frame& frame)
{
    auto focused = document_manager.focused();
    if (!focused)
        return;
    if (frame.input.consume_key(platform::Modifiers::shift() | platform::Modifiers::command(), platform::Key::S)) {
        ask_save_as(*focused);
        return;
    }
    // One write per request: the save step of this frame writes it.
    if (frame.input.consume_key(platform::Modifiers::command(), platform::Key::S)) {
        bool has_path = false;
        {
            auto document = focused->write();
            has_path = document->path.has_value();
            if (has_path)
                document->save_requested = true;
        }
        if (!has_path)
            ask_save_as(*focused);
    }
}

// Step 14: the queued caret commands on the focused document.
void Application::run_caret_commands()
{
    caret_commands.clear();
}

}
