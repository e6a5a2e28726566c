// Opens any bytes as a package and, when that works, lays it out the whole way, as an update
// of the application does: styled, numbered, framed, shaped and paginated stages, page-number
// fields written into the model, and the pages for the canvas. Built-in stand-in fonts only.
#include "docx/parts/Docx.h"
#include "rendering/DocumentLayout.h"
#include "rendering/LayoutContext.h"
#include "rendering/LayoutPackage.h"
#include "rendering/PageCollector.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    using namespace quarvel;
    auto opened = docx::Docx::open(std::string(reinterpret_cast<char const*>(data), size));
    if (opened.is_error())
        return 0;
    static rendering::LayoutContext context = rendering::LayoutContext::with_builtin_fonts();
    docx::Docx document = opened.release_value();
    rendering::DocumentLayout layout;
    rendering::PageCollector canvas;
    rendering::LayoutPackage::update_until_paginated(context, layout, document, canvas, 1024);
    return 0;
}
