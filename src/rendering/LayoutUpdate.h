#pragma once

#include "docx/parts/Docx.h"
#include "rendering/PageField.h"

#include <vector>

namespace quarvel::rendering {

class CanvasSink;
class LayoutPackage;
struct DocumentLayout;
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
};

// Zoom levels that are not positive numbers read as 1.
float sanitize_zoom(float zoom);

}
