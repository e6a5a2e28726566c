#pragma once

#include "pictures/Pictures.h"
#include "quarvel/annotator/LargeGlyphs.h"
#include "quarvel/application/PageSheetStore.h"
#include "quarvel/application/PageTextures.h"
#include "quarvel/application/TextureBudget.h"

#include <memory>

namespace quarvel::app {

// The textures the document view draws from: pictures, glyphs past the atlas's size, PDF
// pages and painted pages. One part of the application; the picture textures are made with
// the first frame's window.
struct ViewTextures {
    // What PDF page pictures and painted pages take together.
    std::shared_ptr<TextureBudget> budget { std::make_shared<TextureBudget>() };
    PageTextures page_textures { budget };
    // Painted pages of the documents shown, drawn again while they do not change.
    PageSheetStore page_sheets { budget };
    std::unique_ptr<pictures::TextureStore> picture_textures;
    std::unique_ptr<pictures::Pictures> pictures;
    std::unique_ptr<annotator::LargeGlyphs> large_glyphs;
};

}
