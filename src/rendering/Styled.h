#pragma once

#include "docx/parts/Docx.h"
#include "rendering/EmbeddedFonts.h"

namespace quarvel::rendering {

// The first stage: a copy of the document in which every run, paragraph and table carries its
// materialised style properties.
struct Styled {
    docx::Docx document;
    // The faces the document embeds, loaded before the style pass.
    EmbeddedFonts embedded_fonts;
};

}
