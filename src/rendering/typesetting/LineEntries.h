#pragma once

#include "rendering/text/TextLayoutJob.h"
#include "rendering/typesetting/PageLayout.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace quarvel::rendering {

// Whether a rendered glyph of `kind` is one the cursor steps over (list labels and paragraph
// marks are not).
inline bool is_entry_kind(uint32_t kind)
{
    return kind != 2 && kind != 3;
}

// The kind a row's glyph is rendered with: 1 to 4 kept, others 0.
inline uint8_t rendered_kind(uint8_t kind)
{
    return kind >= 1 && kind <= 4 ? kind : 0;
}

// Where a line's entries stand among its glyphs: past a list label before them and before a
// paragraph mark after them, and whether each of those glyphs takes a character position of
// its own (most lines); its entries.
struct LineGlyphs {
    size_t first { 0 };
    size_t end { 0 };
    bool one_entry_each { true };
    size_t entries { 0 };
};

// Of `size` glyphs, `entry(g)` whether glyph g is an entry kind, `continues(g)` whether it
// continues the character before it.
template<typename Entry, typename Continues>
LineGlyphs line_glyphs(size_t size, Entry const& entry, Continues const& continues)
{
    LineGlyphs line;
    line.end = size;
    while (line.first < line.end && !entry(line.first))
        ++line.first;
    while (line.end > line.first && !entry(line.end - 1))
        --line.end;
    for (size_t g = line.first; g < line.end && line.one_entry_each; ++g)
        line.one_entry_each = entry(g) && !continues(g);
    line.entries = line.end - line.first;
    if (!line.one_entry_each) {
        line.entries = 0;
        for (size_t g = 0; g < size; ++g)
            line.entries += entry(g) && !(continues(g) && line.entries > 0) ? 1 : 0;
    }
    return line;
}

inline LineGlyphs line_glyphs(std::span<LayoutGlyph const> all)
{
    return line_glyphs(
        all.size(), [&](size_t g) { return is_entry_kind(all[g].kind) && !all[g].no_position; }, [&](size_t g) { return bool(all[g].continues_character); });
}

// The same for a row's glyphs or a shed row's characters, as rendering them gives their kinds
// and their sections' formats whether they continue a character or take no position.
template<typename Glyph>
LineGlyphs row_line_glyphs(std::span<Glyph const> glyphs, TextLayoutJob const* job)
{
    std::optional<uint32_t> section;
    RunFormat const* format = nullptr;
    auto format_at = [&](size_t g) {
        uint32_t const index = glyphs[g].section_index;
        if (section != index) {
            section = index;
            format = job && index < job->sections.size() ? &static_cast<RunFormat const&>(job->sections[index].format) : nullptr;
        }
        return format;
    };
    return line_glyphs(
        glyphs.size(),
        [&](size_t g) {
            auto const* at = format_at(g);
            return is_entry_kind(rendered_kind(glyphs[g].kind)) && !(at && at->no_position);
        },
        [&](size_t g) {
            auto const* at = format_at(g);
            return at && at->continues_character;
        });
}

}
