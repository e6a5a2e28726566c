#pragma once

#include "quarvel/panels/Markdown.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quarvel::platform {
class InterfaceFonts;
}

namespace quarvel::app {

// Answers parsed once and kept between frames, keyed by their text. A text not shown in a
// frame is dropped at its end, so a streamed answer keeps only its latest form.
class MarkdownCache {
public:
    MarkdownDocument const& document(std::string const& text);
    void end_frame();

    size_t size() const { return m_entries.size(); }
    // How many texts were parsed so far.
    size_t parses() const { return m_parses; }

    // Opens a web link the user clicked (the desktop's browser unless a test sets it). Other
    // links are never handed to it.
    std::function<void(std::string const& url)> open_link;

private:
    struct Entry {
        MarkdownDocument document;
        bool shown { false };
    };
    std::unordered_map<std::string, Entry> m_entries;
    size_t m_parses { 0 };
};

// Draws the text's blocks at the cursor, wrapped to `width` (the available width when 0): headings, emphasis
// (by colour, the interface font having one face), lists, quotes, code, rules and tables.
// Links show their address on hover; a click opens web links only. Images show their alt text
// and are never fetched.
void markdown_view(MarkdownCache&, std::string const& text, platform::InterfaceFonts const&, float scale = 1.0f, float width = 0);

}
