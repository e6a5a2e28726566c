#include "rendering/text/TextLayout.h"

#include "rendering/fonts/FontSet.h"
#include "rendering/text/GlyphMemo.h"
#include "rendering/text/LineBreaker.h"
#include "rendering/text/ParagraphBuilder.h"
#include "rendering/text/SizedFamily.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quarvel::rendering {

namespace {

uint32_t leader_character(TabLeader leader)
{
    switch (leader) {
    case TabLeader::Dot:
        return '.';
    case TabLeader::Hyphen:
        return '-';
    case TabLeader::Underscore:
    case TabLeader::Heavy:
        return '_';
    case TabLeader::MiddleDot:
        return 0xB7;
    case TabLeader::None:
        break;
    }
    return 0;
}

// The leaders of the row's tabs, drawn in the tab's own font.
void add_leaders(FontSet& font_set, TextLayoutJob const& job, TextRow& row)
{
    for (auto const& glyph : row.glyphs) {
        if (glyph.leader == 0 || glyph.chr != '\t' || glyph.section_index >= job.sections.size() || !(glyph.advance > 0))
            continue;
        uint32_t const character = leader_character(static_cast<TabLeader>(glyph.leader));
        if (character == 0)
            continue;
        RunFormat const& format = job.sections[glyph.section_index].format;
        SizedFamily& family = font_set.sized_family(format.font_size, format.font_family);
        GlyphKey const key { character, 0, job.formatting_marks, format.vertical_align };
        MemoGlyph const& leader = GlyphMemo::glyph(family, family.id(), key);
        if (!(leader.entry.advance > 0) || !std::isfinite(glyph.y))
            continue;
        row.leaders.push_back(RowLeader { glyph.x, glyph.x + glyph.advance, glyph.y, leader.entry.advance, leader.entry.rect, glyph.section_index });
    }
}

thread_local uint64_t t_bytes_laid_out = 0;

}

uint64_t text_bytes_laid_out()
{
    return t_bytes_laid_out;
}

LaidOutText layout_text(FontSet& font_set, std::shared_ptr<TextLayoutJob const> job, std::span<TabStop const> tab_stops, Justification justification)
{
    t_bytes_laid_out += job->text.size();
    LaidOutText result;
    result.pixels_per_point = font_set.pixels_per_point();

    auto tables = std::make_shared<GlyphTables>();
    auto paragraphs = ParagraphBuilder::build(font_set, *job, tab_stops, *tables);
    if (std::any_of(job->sections.begin(), job->sections.end(), [](TextSection const& section) { return section.format->line_from_text; })) [[unlikely]]
        ParagraphBuilder::take_text_line_metrics(font_set, *job, paragraphs, tables->sections);
    // The glyphs drawn at their size, numbered over the whole text.
    std::vector<LargeGlyph> large_glyphs;
    for (auto& paragraph : paragraphs) {
        if (paragraph.large_glyphs.empty())
            continue;
        size_t const first = large_glyphs.size();
        for (auto& glyph : paragraph.glyphs) {
            if (glyph.large)
                glyph.large = first + glyph.large <= UINT16_MAX ? static_cast<uint16_t>(first + glyph.large) : 0;
        }
        for (auto& source : paragraph.large_glyphs)
            large_glyphs.push_back(std::move(source));
        paragraph.large_glyphs.clear();
    }
    if (!large_glyphs.empty())
        tables->large_glyphs = std::make_shared<std::vector<LargeGlyph> const>(std::move(large_glyphs));
    std::vector<TextRow> rows;
    RowFaces faces;
    for (auto& paragraph : paragraphs)
        LineBreaker::append_rows(std::move(paragraph), *job, rows, faces);

    RowPlacement::align_rows(rows, *job, justification, result.pixels_per_point);
    RowPlacement::place_rows(rows, faces, tables->sections);
    result.rows = std::move(rows);

    if (std::any_of(tab_stops.begin(), tab_stops.end(), [](TabStop const& stop) { return stop.leader != TabLeader::None; })) {
        for (auto& row : result.rows)
            add_leaders(font_set, *job, row);
    }

    result.tables = std::move(tables);
    result.job = std::move(job);
    return result;
}

}
