#include "rendering/typesetting/NodeBuilders.h"

#include "stdx/Utf8.h"

namespace quarvel::rendering::test {

std::shared_ptr<LaidOutText const> rows_text(std::vector<float> const& heights, std::vector<std::string> const& texts)
{
    auto text = std::make_shared<LaidOutText>();
    auto job = std::make_shared<TextLayoutJob>();
    auto tables = std::make_shared<GlyphTables>();
    float y = 0;
    // A section for each row, of the row's height.
    for (size_t r = 0; r < heights.size(); ++r) {
        TextRow& row = text->rows.emplace_back();
        std::string const characters = r < texts.size() ? texts[r] : "x";
        job->sections.push_back(TextSection { RunFormat {}, static_cast<uint32_t>(job->text.size()), static_cast<uint32_t>(job->text.size() + characters.size()), 0 });
        tables->sections.push_back(SectionMetrics { heights[r], 0 });
        row.section_index_at_start = static_cast<uint32_t>(r);
        job->text += characters;
        float x = 0;
        for (size_t offset = 0; offset < characters.size();) {
            auto decoded = stdx::decode_utf8(characters, offset);
            TextGlyph glyph;
            glyph.chr = decoded ? decoded->code_point : 0xFFFD;
            offset += decoded ? decoded->length : 1;
            glyph.x = x;
            glyph.y = y + heights[r] * 0.8f;
            glyph.advance = 10;
            glyph.section_index = static_cast<uint32_t>(r);
            row.glyphs.push_back(glyph);
            x += 10;
        }
        row.rect = Rect { 0, y, x, y + heights[r] };
        y += heights[r];
    }
    text->job = std::move(job);
    text->tables = std::move(tables);
    return text;
}

ShapedLine line_of(float height, std::string const& text)
{
    ShapedLine line;
    line.row_text = rows_text({ height }, { text });
    return line;
}

LayoutNode line_node(float height, std::string const& text)
{
    return LayoutNode(line_of(height, text));
}

ShapedParagraph paragraph_of(std::vector<float> const& line_heights, float x0, float x1)
{
    ShapedParagraph paragraph;
    paragraph.set_x0(x0);
    paragraph.set_x1(x1);
    for (float height : line_heights) {
        paragraph.items.push_back(line_node(height));
        paragraph.items.back().as_line()->x = x0;
    }
    return paragraph;
}

LayoutNode paragraph_node(std::vector<float> const& line_heights, float x0, float x1)
{
    return LayoutNode(paragraph_of(line_heights, x0, x1));
}

ShapedContainer container_of(float x0, float x1, std::vector<LayoutNode> children)
{
    ShapedContainer container;
    container.x0 = x0;
    container.x1 = x1;
    container.children = std::move(children);
    return container;
}

LayoutNode container_node(float x0, float x1, std::vector<LayoutNode> children)
{
    return LayoutNode(container_of(x0, x1, std::move(children)));
}

ShapedNote note_of(int64_t id, std::vector<float> const& paragraph_heights)
{
    ShapedNote note;
    note.note_id = id;
    for (float height : paragraph_heights)
        note.nodes.push_back(paragraph_node({ height }));
    return note;
}

float line_top(LayoutNode const& node)
{
    return node.bounds().min_y;
}

}
