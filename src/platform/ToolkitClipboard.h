#pragma once

#include "platform/Pasteboard.h"

#include <string>

struct ImGuiIO;

namespace quarvel::platform {

// The toolkit's text fields copy and paste through the pasteboard (in place of the window
// library's clipboard, which would take the X selection for its own window). The text handed
// to the toolkit lives here until the next paste.
class ToolkitClipboard {
public:
    explicit ToolkitClipboard(Pasteboard& pasteboard)
        : m_pasteboard(pasteboard)
    {
    }

    ToolkitClipboard(ToolkitClipboard const&) = delete;
    ToolkitClipboard& operator=(ToolkitClipboard const&) = delete;

    // Points the toolkit's clipboard functions at this object, which must outlive their use.
    void install(ImGuiIO&);

private:
    static char const* get_text(void* user_data);
    static void set_text(void* user_data, char const* text);

    Pasteboard& m_pasteboard;
    std::string m_pasted;
};

}
