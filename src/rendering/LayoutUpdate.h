#pragma once

#include "docx/parts/Docx.h"
#include "rendering/PageField.h"

#include <memory>
#include <vector>

namespace quarvel::rendering {

class CanvasSink;
class LayoutPackage;
struct DocumentLayout;
struct FontSetSlot;
struct LayoutContext;

// One layout update of a document: scale, pending edits, the missing stages in order, the
// page-number fields after the first pagination, and the canvas's pages.
class LayoutUpdate {
public:
    static void run(LayoutContext& context, DocumentLayout& layout, docx::Docx& document, CanvasSink& canvas, float zoom, float pixels_per_point);
    // Frames again the blocks holding page-number fields (in the body, notes, and every section
    // showing a header or footer part), leaving the package at its framed stage (its shaped one
    // when only headers and footers hold them); false, with
    // the package as it was, when one cannot be found or a part is shown twice in a section.
    static bool reframe_field_blocks(LayoutContext& context, LayoutPackage& package, std::vector<PageField> const& fields, float twips_per_unit);
    // The font set slot a frame of `pixels_per_point` shapes with, and its own pixels per point
    // (read under its mutex); none before a frame prepared it.
    static std::shared_ptr<FontSetSlot> frame_slot(LayoutContext const&, float pixels_per_point, float& slot_pixels_per_point);
};

// Zoom levels that are not positive numbers read as 1.
float sanitize_zoom(float zoom);

}
