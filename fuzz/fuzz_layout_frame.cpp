// Opens any bytes as a package and, when that works, takes it through the styled, numbered
// and framed stages of its layout, with the built-in stand-in fonts only.
#include "docx/parts/Docx.h"
#include "rendering/LayoutContext.h"
#include "rendering/NumberingPass.h"
#include "rendering/StylePass.h"
#include "rendering/fonts/SystemFontScan.h"
#include "rendering/framing/Framer.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    using namespace quarvel;
    auto opened = docx::Docx::open(std::string(reinterpret_cast<char const*>(data), size));
    if (opened.is_error())
        return 0;
    static rendering::LayoutContext context = [] {
        rendering::LayoutContext fresh;
        rendering::SystemFontScan::add_builtin_fonts(fresh.font_registry.system_fonts);
        return fresh;
    }();
    rendering::Styled styled = rendering::StylePass::apply(*opened);
    auto labels = rendering::NumberingPass::labels(styled, context);
    rendering::Framer framer(labels, styled.document, context, true, 16);
    auto framed = framer.frame_document();
    (void)framed;
    return 0;
}
