#pragma once

#include "document/OpenDocument.h"
#include "docx/elements/run/RPr.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::platform {
class InterfaceFonts;
}

namespace quarvel::app {

// The font dialog's state (Modal::Font): the run properties at the caret being edited, with
// the copy taken at opening that OK compares against.
struct FontModal {
    docx::RPr run_properties;
    // Never edited: what the dialog opened with.
    docx::RPr initial_run_properties;
    // The family picker's choices.
    std::vector<std::string> font_names;
    // The document the dialog was opened on (theme fonts are resolved in it).
    document::DocumentHandle document;
    // 0 Font, 1 Advanced.
    uint8_t tab { 0 };
    bool close { false };

    // A dialog over a copy of `run_properties`.
    static FontModal open(docx::RPr const& run_properties, std::vector<std::string> font_names, document::DocumentHandle document);
};

// The family picker's list: the choices in order, the current font first when they lack it
// (so that text in a font that is not installed can still be given another), and which of
// them is marked.
struct FontFamilyChoices {
    // What the picker shows: the name as the document spells it ("Arial"), however the list
    // spells the font.
    std::string shown;
    // Present when the current font is not among the names: shown first, marked.
    std::optional<std::string> unlisted;
    std::optional<size_t> marked;
    size_t count { 0 };
};
FontFamilyChoices font_family_choices(std::vector<std::string> const& font_names, std::string_view current);

// The contents of the selected tab.
void font_body(FontModal&, platform::InterfaceFonts const&);
// Tab 0: the font grid (family, style, size; colour and underline), then the effects.
void font_tab_section(FontModal&);
// Tab 1: character spacing and OpenType features, shown and fixed.
void character_spacing_section();
void opentype_features_section();

}
