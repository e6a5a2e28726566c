#pragma once

#include "document/OpenDocument.h"

#include <optional>
#include <span>

namespace quarvel::document {

// Zoom levels stay within these, by keys, wheel and pinch alike.
inline constexpr float min_zoom = 0.1f;
inline constexpr float max_zoom = 4.0f;

// On the document, when the point (screen coordinates) lies over its pages (edges included):
// by 0.1, back to 1, or by a factor (a pinch; one that is no positive number changes nothing).
// The new zoom over the one its pages were drawn at, by which the view scales its scroll
// until the pages are laid out again (a document's `zoom_anchor` then puts the place under
// the point back under it); nothing when the zoom stayed.
std::optional<float> zoom_in(DocumentHandle const&, float x, float y);
std::optional<float> zoom_out(DocumentHandle const&, float x, float y);
std::optional<float> reset_zoom(DocumentHandle const&, float x, float y);
std::optional<float> zoom_by(DocumentHandle const&, float x, float y, float factor);

// Throws the layouts away (a PDF's page pictures), each under its write lock.
void reset_layouts(std::span<DocumentHandle const>);

}
