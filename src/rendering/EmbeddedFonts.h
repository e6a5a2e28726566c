#pragma once

#include "docx/parts/Docx.h"

namespace quarvel::rendering {

struct LayoutContext;

// Registers the fonts a document embeds (font table entries with embed references).
class EmbeddedFonts {
public:
    static void load(LayoutContext& context, docx::Docx const& document);
};

}
