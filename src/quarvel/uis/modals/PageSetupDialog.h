#pragma once

#include "docx/elements/section/SectPr.h"
#include "docx/parts/Docx.h"
#include "quarvel/uis/modals/Modal.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvel::app {

// A paper size of the page setup's picker: a whole page size record without orientation or
// paper code.
struct PaperPreset {
    std::string_view key;
    uint32_t width { 0 };
    uint32_t height { 0 };
};

extern std::array<PaperPreset, 4> const paper_presets;

// The preset whose size the section's page has, while it states neither orientation nor
// paper code; nothing otherwise.
std::optional<size_t> matching_paper_preset(docx::SectPr const&);
// Replaces the whole page size with the preset's (orientation and code cleared); the margins
// stay.
void apply_paper_preset(docx::SectPr&, PaperPreset const&);

// The page's orientation: Portrait when the section states none.
docx::ST_PageOrientation page_orientation(docx::SectPr const&);
// Turns the page to `orientation` when it is not so already: the orientation is stated, width
// and height swap, and the four margins turn with the page (a value that cannot be held on its
// new side is capped at the signed range, or raised to 0). Header, footer and gutter stay.
void turn_page(docx::SectPr&, docx::ST_PageOrientation);

// Whether two section properties are written alike.
bool same_section(docx::SectPr const&, docx::SectPr const&);

// Format > Page Setup on a document: the section at the caret (the document's last section
// when the caret's is not known) and the document's settings.
Modal page_setup_dialog(docx::Docx const&, docx::SectPr const* caret_section);

// The page setup dialog's contents: the selected tab, then the Apply-to row.
void page_setup_body(Modal::PageSetup&);

}
