#pragma once

#include "docx/parts/Docx.h"

namespace quarvel::rendering {

class CanvasSink;
struct DocumentLayout;
struct LayoutContext;

// One layout update of a document: scale, pending edits, the missing stages in order, the
// page-number fields after the first pagination, and the canvas's pages.
class LayoutUpdate {
public:
    static void run(LayoutContext& context, DocumentLayout& layout, docx::Docx& document, CanvasSink& canvas, float zoom, float pixels_per_point);
};

// Zoom levels that are not positive numbers read as 1.
float sanitize_zoom(float zoom);

}
