#pragma once

#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/styles/Style.h"

#include <cstdint>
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

    // A dialog over a copy of `paragraph_properties`.
    static ParagraphModal open(docx::PPr const& paragraph_properties, std::vector<docx::Style> paragraph_styles);
};

// The contents of the selected tab.
void paragraph_body(ParagraphModal&, platform::InterfaceFonts const&);

}
