/*
 * Builds framed text directly in code, shapes it with a real Shaper and places the result on pages
 * that have no lower limit, so that tests can look at shaping apart from page breaking. Framed
 * sections go through shape_sections and then galley_pages, which needs the same framed sections
 * again, in the same order, to place the shaped nodes.
 */
#include "rendering/shaping/ShapingFixture.h"

#include "rendering/LayoutDump.h"
#include "rendering/RenderingFixtures.h"
#include "rendering/framing/FramedSection.h"
#include "rendering/shaping/Shaper.h"
#include "rendering/typesetting/PageCursor.h"
#include "rendering/typesetting/PageRenderer.h"

#include <limits>

namespace quarvel::rendering::test {

std::shared_ptr<FontSetSlot> test_slot(float pixels_per_point)
{
    return std::make_shared<FontSetSlot>(test_font_set(pixels_per_point));
}

std::shared_ptr<FontSetSlot> context_slot(LayoutContext& context, float pixels_per_point)
{
    // Both calls use one pixels_per_point, so the slot looked up belongs to the scale just
    // prepared.
    FontSet::prepare_frame(context, pixels_per_point, 4096);
    return context.font_set(font_set_key(pixels_per_point));
}

FramedParagraph mono_paragraph(std::vector<std::string> const& segments, float x0, float x1)
{
    FramedParagraph paragraph;
    paragraph.x0 = x0;
    paragraph.x1 = x1;
    for (auto const& text : segments) {
        FramedSegment& segment = paragraph.segments.emplace_back();
        segment.append_run(text, format("mono", 10));
    }
    return paragraph;
}

std::vector<FramedBlock> text_blocks(std::string const& text)
{
    std::vector<FramedBlock> blocks;
    blocks.push_back(FramedBlock::paragraph(mono_paragraph({ text })));
    return blocks;
}

std::vector<ShapedSection> shape_sections(std::vector<FramedSection> const& sections, FontSetSlot& slot, float pixels_per_point)
{
    Shaper shaper(slot, pixels_per_point, false);
    return shaper.shape_sections(sections);
}

// Moves the bodies and endnotes out of the sections, so the same sections cannot be placed twice.
// Both lists are read with one index, so framed needs an entry for each shaped section.
std::vector<PageLayout> galley_pages(std::vector<ShapedSection>& sections, std::vector<FramedSection> const& framed)
{
    PageCursor cursor;
    for (size_t s = 0; s < sections.size(); ++s) {
        ShapedSection& section = sections[s];
        cursor.open_page(section);
        // Without limits nothing would make a later node split.
        cursor.body_bottom = cursor.page_bottom = std::numeric_limits<float>::infinity();
        std::vector<LayoutNode> body = std::move(section.body);
        for (auto& node : body) {
            if (auto* paragraph = node.as_paragraph())
                cursor.place_paragraph(section, framed[s], std::move(*paragraph));
            else if (auto* container = node.as_container())
                cursor.place_container(section, framed[s], std::move(*container));
            else
                cursor.place_node(section, framed[s], std::move(node));
        }
        // The notes follow the body in the galley, footnotes first.
        PaginatedPage& page = cursor.pages.back();
        for (auto& node : page.body) {
            for (auto& note : node.take_footnotes())
                page.footnotes.push_back(std::move(note));
        }
        page.endnotes = std::move(section.endnotes);
        // Notes stack from where the body ended: with cursor_y at 120 and two note nodes 12 and 15
        // high, they are shifted down by 120 and 132, and y ends at 147.
        float y = cursor.cursor_y;
        for (auto* notes : { &page.footnotes, &page.endnotes }) {
            for (auto& note : *notes) {
                for (auto& node : note.nodes) {
                    node.arrange();
                    node.translate_y(y);
                    y += node.height();
                }
            }
        }
        // The page grows to hold the notes but never shrinks: a y of 147 leaves a bottom of 800
        // alone, a y of 900 moves it to 900.
        page.page_rect.max_y = std::max(page.page_rect.max_y, y);
    }
    std::array<float, 2> extent { 0, 0 };
    return PageRenderer::render_pages(cursor.pages, extent);
}

std::vector<std::string> item_texts(ShapedParagraph const& paragraph)
{
    std::vector<std::string> texts;
    // Items that are not lines are skipped, so the result can be shorter than the item list.
    for (auto const& item : paragraph.items) {
        if (auto const* line = item.as_line())
            texts.push_back(line_text(*line));
    }
    return texts;
}

}
