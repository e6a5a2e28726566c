#pragma once

#include "document/OpenDocument.h"
#include "docx/elements/run/RPr.h"

#include <cstdint>
#include <string>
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

// The contents of the selected tab.
void font_body(FontModal&, platform::InterfaceFonts const&);

}
