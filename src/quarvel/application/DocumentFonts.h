#pragma once

#include <cstddef>

namespace quarvel::rendering {
struct LayoutContext;
}

namespace quarvel::app {

class Application;
class FrameHost;

// Before the frame's layout: the document font set of the frame's density, made or rebuilt
// as needed, with its unused laid-out texts dropped.
void begin_document_fonts(rendering::LayoutContext&, float pixels_per_point, size_t max_texture_side);

// After the frame: the embedded faces of documents that closed leave the registry; a font
// loaded (or one of those taken out) during the frame discards it once ("Loaded a new
// required font."), so that the document that waits for it is not shown without its pages;
// a pass that loads a font again is shown all the same. Only the document whose layout
// loaded it is shaped again (update_layouts); the others keep theirs: fonts that come change
// no text shaped before. Then the atlas texture gets the glyphs drawn
// since the last upload.
void finish_document_fonts(Application&, FrameHost&);

inline constexpr char const* new_font_reason = "Loaded a new required font.";

}
