#include "rendering/shaping/ShapingFixture.h"

#include "rendering/LayoutDump.h"
#include "rendering/RenderingFixtures.h"
#include "rendering/framing/FramedSection.h"
#include "rendering/shaping/Shaper.h"

namespace quarvel::rendering::test {

std::shared_ptr<FontSetSlot> test_slot(float pixels_per_point)
{
    return std::make_shared<FontSetSlot>(test_font_set(pixels_per_point));
}

std::shared_ptr<FontSetSlot> context_slot(LayoutContext& context, float pixels_per_point)
{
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
    std::vector<ShapedSection> shaped;
    for (size_t i = 0; i < sections.size(); ++i)
        shaped.push_back(shaper.shape_section(sections[i], i));
    return shaped;
}

std::vector<std::string> item_texts(ShapedParagraph const& paragraph)
{
    std::vector<std::string> texts;
    for (auto const& item : paragraph.items) {
        if (auto const* line = item.as_line())
            texts.push_back(line_text(*line));
    }
    return texts;
}

}
