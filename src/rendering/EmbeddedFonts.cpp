#include "rendering/EmbeddedFonts.h"

namespace quarvel::rendering {

void EmbeddedFonts::load(LayoutContext&, docx::Docx const&)
{
    // Embedded fonts are read once the font table's records exist.
}

}
