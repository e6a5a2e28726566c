// Opens any bytes as a package and, when that works, takes it through the styled, numbered,
// framed and shaped stages of its layout, with the built-in stand-in fonts only, then places
// every section's nodes on a page and renders the pages.
#include "docx/parts/Docx.h"
#include "rendering/LayoutContext.h"
#include "rendering/NumberingPass.h"
#include "rendering/StylePass.h"
#include "rendering/framing/Framer.h"
#include "rendering/shaping/Shaper.h"
#include "rendering/typesetting/PageCursor.h"
#include "rendering/typesetting/PageRenderer.h"

#include <array>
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
    rendering::Styled styled = rendering::StylePass::apply(*opened);
    auto labels = rendering::NumberingPass::labels(styled, context);
    rendering::Framer framer(labels, styled.document, context, true, 16);
    auto framed = framer.frame_document();

    rendering::FontSet::prepare_frame(context, 1.0f, 1024);
    auto slot = context.font_set(rendering::font_set_key(1.0f));
    rendering::Shaper shaper(*slot, 1.0f, true);
    rendering::PageCursor cursor;
    auto sections = shaper.shape_sections(framed.sections);
    for (size_t s = 0; s < framed.sections.size() && s < sections.size(); ++s) {
        auto& section = sections[s];
        cursor.open_page(section);
        auto body = std::move(section.body);
        for (auto& node : body) {
            if (auto* paragraph = node.as_paragraph()) {
                // Splitting at the page's foot exercises the typesetting of every kind.
                rendering::ShapedParagraph copy = paragraph->clone();
                (void)copy.split_at_height(cursor.body_bottom - cursor.cursor_y);
                cursor.place_paragraph(section, framed.sections[s], std::move(*paragraph));
            } else if (auto* container = node.as_container()) {
                rendering::ShapedContainer copy = container->clone();
                (void)copy.split(cursor.body_bottom - cursor.cursor_y);
                cursor.place_container(section, framed.sections[s], std::move(*container));
            } else {
                cursor.place_node(section, framed.sections[s], std::move(node));
            }
        }
    }
    std::array<float, 2> extent {};
    auto pages = rendering::PageRenderer::render_pages(cursor.pages, extent);
    (void)pages;
    return 0;
}
