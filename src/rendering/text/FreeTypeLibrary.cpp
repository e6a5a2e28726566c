/*
 * Starts one FreeType instance, panicking if that fails, and ends it when the last shared pointer
 * goes; open faces each hold one.
 */
#include "rendering/text/FreeTypeLibrary.h"

#include "stdx/Panic.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace quarvel::rendering {

std::shared_ptr<FreeTypeLibrary> FreeTypeLibrary::create()
{
    std::shared_ptr<FreeTypeLibrary> library(new FreeTypeLibrary);
    if (FT_Init_FreeType(&library->m_library) != 0)
        stdx::panic("FreeType could not be initialised");
    return library;
}

FreeTypeLibrary::~FreeTypeLibrary()
{
    if (m_library)
        FT_Done_FreeType(m_library);
}

}
