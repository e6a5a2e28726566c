#pragma once

#include "stdx/Color.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarvel::html {

// The formatting of one copied character, as far as the HTML fragment carries it.
struct RunFormat {
    // Absent: the default text colour, for which no tag is written.
    std::optional<stdx::Color> color;
    bool underline { false };
    bool strike { false };
    bool double_underline { false };
    bool bold { false };
    bool italic { false };

    bool operator==(RunFormat const&) const = default;
};

// Writes copied characters with their formatting as an HTML fragment of paragraphs ("<p>",
// a line feed ends one) with inline tags that switch bold, italic, underline, double
// underline, strike-through and colour exactly where the formatting changes. Tags always
// nest: when a format changes under others, the tags above it close and open again after.
// Colours are written "#rrggbb", which every reader of HTML takes as the colour meant.
// Blanks that a reader of HTML would collapse or drop (tabs, form feeds, carriage returns,
// runs of blanks, blanks at the start or end of a line) are written in spans with white-space: pre-wrap, so that the text
// pastes back as it was copied.
class HtmlWriter {
public:
    // Room is made for about as many characters as expected.
    explicit HtmlWriter(size_t expected_characters = 0);

    void push_char(char32_t character, RunFormat const& format)
    {
        // Most characters: ASCII that is no markup, in the format already open.
        if (character > 0x20 && character < 0x80 && character != '&' && character != '<' && character != '>' && m_in_paragraph && m_blanks.empty() && format == m_format) {
            m_html.push_back(static_cast<char>(character));
            m_line_start = false;
            m_ends_with_break = false;
            return;
        }
        push_other_char(character, format);
    }
    // A line break inside the paragraph ("<br>").
    void push_line_break();
    // Closes what is open and gives the fragment; an empty selection is one empty paragraph.
    std::string finish() &&;

private:
    enum class Tag : uint8_t {
        DoubleUnderline,
        Font,
        Strike,
        Underline,
        Bold,
        Italic,
    };

    enum class LineEnd : uint8_t {
        No,
        Yes,
    };

    void push_other_char(char32_t, RunFormat const&);
    void open_paragraph();
    void end_paragraph();
    void write_char(char32_t, RunFormat const&);
    // Writes the blanks held back; `LineEnd::Yes` when a line ends after them.
    void write_blanks(LineEnd);
    void write_format_transition(RunFormat const& format);
    bool is_wanted(Tag, RunFormat const&) const;
    void open(Tag, RunFormat const&);
    void close(Tag);

    std::string m_html;
    // What the open tags express, and the open tags from the outermost in.
    RunFormat m_format;
    std::array<Tag, 6> m_open {};
    size_t m_open_count { 0 };
    bool m_in_paragraph { false };
    // Nothing but tags written on the line yet.
    bool m_line_start { true };
    bool m_ends_with_break { false };
    // Blanks and tabs held back until it is known whether a reader would keep them.
    std::vector<std::pair<char32_t, RunFormat>> m_blanks;
};

}
