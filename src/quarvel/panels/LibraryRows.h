#pragma once

#include "document/Library.h"
#include "stdx/Color.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::platform {
class InterfaceFonts;
}

namespace quarvel::app {

struct PanelTargets;
struct LibraryClicks;

// How a library row shows its document.
enum class DocumentStatus : uint8_t {
    OcrRunning = 0,
    ReadOnly = 1,
    Editable = 2,
    // A file of the library that is not loaded.
    NotOpen = 3,
};

DocumentStatus document_status(document::LibraryDocumentKind);

// The badge after a row's name: "M" for edits (first), "OCR" while text recognition runs.
std::string_view row_badge(bool modified, DocumentStatus);
// The badge's colour: the name's at half opacity, premultiplied.
stdx::Color badge_color(stdx::Color);
// The width left for the name in `available` points beside its badge.
float row_name_width(float available, std::string_view badge);

// The status glyph before a row's name, and its colour (drawn at half opacity); nothing for the
// spinner of a running text recognition.
struct StatusIcon {
    std::string glyph;
    stdx::Color color;
};
std::optional<StatusIcon> status_icon(DocumentStatus, bool locked);

// `text` cut to `width` points in the current font, ending in "…" when it was cut.
std::string elide_to_width(std::string_view text, float width);

// The row's button: the name (cut to fit) and its badge, selected when asked; whether it was
// clicked this frame.
struct RowButton {
    bool clicked { false };
};
RowButton library_row_button(platform::InterfaceFonts const&, stdx::Color text, std::string_view name, bool selected, bool modified, DocumentStatus);

// The row of a loaded document: status icon, then its button (or the rename field while it
// is being renamed); the click focuses it, the secondary click opens its menu. Clicks are
// recorded for after the pass.
void library_document_row(PanelTargets const&, platform::InterfaceFonts const&, document::LibraryDocumentView const&, LibraryClicks&);
// The row of a file not loaded: its status glyph once the loader described it (a grey note
// before), and its name; a click asks the loader for it.
void library_file_row(platform::InterfaceFonts const&, document::LibraryPendingView const&, LibraryClicks&);

}
