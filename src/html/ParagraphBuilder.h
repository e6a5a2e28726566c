#pragma once

#include "docx/core/Element.h"
#include "html/InlineStyle.h"
#include "html/PastedText.h"

#include <gumbo.h>

#include <optional>
#include <string_view>
#include <vector>

namespace quarvel::html {

// Paragraphs made from an HTML tree given element by element in document order, read as a
// browser shows it (see read_html_paragraphs): each element starts with `enter` and ends
// with `leave`, text comes in pieces of any size with `text`.
class ParagraphBuilder {
public:
    ParagraphBuilder();

    // An element starts, with its style attribute when it has one.
    void enter(GumboTag tag, std::optional<std::string_view> style);
    void text(std::string_view text);
    void leave();

    // The paragraphs, once every element has been left.
    std::vector<docx::Element> finish();

private:
    // The inherited styles that shape pasted text.
    struct Style {
        int weight { 400 };
        bool italic { false };
        bool underline { false };
        WhiteSpace white_space { WhiteSpace::Collapse };

        TextFormat format() const { return { weight >= 600, italic, underline }; }
    };

    struct Frame {
        Style style;
        uint8_t role;
        size_t paragraphs_before;
    };

    void add_text(std::string_view text, TextFormat format, WhiteSpace white_space);
    void add_break(TextFormat format);
    // Finishes the paragraph when it holds anything, or when `keep_empty` says so.
    void end_paragraph(bool keep_empty);
    PastedPiece& text_piece(TextFormat format);
    void trim_trailing_space();

    std::vector<Frame> m_frames;
    // Elements entered inside one that is never shown, that one included.
    size_t m_hidden_depth { 0 };
    std::vector<docx::Element> m_paragraphs;
    std::vector<PastedPiece> m_pieces;
    bool m_line_start { true };
    // The last character added is a blank that collapsing may still take away.
    bool m_trailing_space { false };
};

}
