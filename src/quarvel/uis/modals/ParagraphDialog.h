#pragma once

#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/styles/Style.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quarvel::platform {
class InterfaceFonts;
}

namespace quarvel::app {

// The paragraph dialog's state (Modal::Paragraph): the caret paragraph's properties being
// edited, with the copy taken at opening that OK compares against.
struct ParagraphModal {
    docx::PPr paragraph_properties;
    // Never edited: what the dialog opened with.
    docx::PPr initial_paragraph_properties;
    // The style picker's choices, in document order.
    std::vector<docx::Style> paragraph_styles;
    // The user picked Multiple for the line spacing.
    bool line_spacing_multiple { false };
    // 0 Indents and spacing, 1 Line and page breaks.
    uint8_t tab { 0 };
    bool close { false };
    // The style picker's list opens when the dialog is next drawn (set by the chrome
    // benchmark and tests; cleared once drawn).
    bool open_style_picker { false };

    // A dialog over a copy of `paragraph_properties`.
    static ParagraphModal open(docx::PPr const& paragraph_properties, std::vector<docx::Style> paragraph_styles);
};

// The style picker's choices: the styles that have a name, in document order, as indexes
// into the dialog's styles; and which of them has the shown style id.
struct StyleChoices {
    std::vector<size_t> named;
    std::optional<size_t> marked;
};
StyleChoices paragraph_style_choices(std::vector<docx::Style> const&, std::string_view style_id);
// The id of the style a paragraph has (as stored): its own w:pStyle, else the default
// paragraph style among `styles`; nothing when it has neither.
std::optional<std::string_view> shown_style_id(docx::PPr const&, std::vector<docx::Style> const& styles);

// The width of the dialog's content in the current language: the indentation and spacing
// grids' labels and pickers as wide as their longest texts.
float paragraph_content_width();
// The contents of the selected tab.
void paragraph_body(ParagraphModal&, platform::InterfaceFonts const&);
// The rows of tab 0, top to bottom.
void paragraph_style_section(ParagraphModal&);
void paragraph_alignment_row(ParagraphModal&);
void paragraph_indentation_section(ParagraphModal&);
void paragraph_spacing_section(ParagraphModal&);
// Tab 1: pagination, formatting exceptions, text box options.
void paragraph_breaks_section(ParagraphModal&);

}
