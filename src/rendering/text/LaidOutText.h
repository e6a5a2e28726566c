#pragma once

#include "rendering/Geometry.h"
#include "rendering/text/GlyphEntry.h"
#include "rendering/text/SizedFace.h"
#include "rendering/text/TabStop.h"
#include "rendering/text/TextLayoutJob.h"
#include "stdx/CompactList.h"
#include "stdx/InlineList.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace quarvel::rendering {

struct FontSetSlot;

// One laid-out character. What every glyph of a section shares (its line height and ascent)
// and the glyph's image in the atlas are kept once in its text's `GlyphTables`.
struct TextGlyph {
    uint32_t chr { 0 };
    float x { 0 };       // pen position on the baseline
    float y { 0 };       // baseline; NaN until rows are placed
    float advance { 0 };
    uint32_t section_index { 0 };
    // 1 + the index of the glyph's image in its text's `GlyphTables::images`; 0 for none.
    uint32_t image { 0 };
    uint8_t kind { 0 };
    uint8_t leader { 0 }; // a tab's TabLeader
    // 1 + the index of the glyph's source in its text's `large_glyphs`: a glyph shown larger
    // than the atlas holds it, drawn at its size by the painter rather than from the atlas; 0
    // for every other glyph.
    uint16_t large { 0 };
};

// Every page holds one for each of its characters.
static_assert(sizeof(TextGlyph) == 28);

// The line height and ascent every glyph of a section takes: its sized family's, or an
// object's height.
struct SectionMetrics {
    float line_height { 0 };
    float font_ascent { 0 };

    bool operator==(SectionMetrics const&) const = default;
};

// What a glyph shown larger than the atlas holds it is drawn from: its face and glyph, as
// `SizedFace::render_at_size` takes them.
struct LargeGlyph {
    std::shared_ptr<SizedFace> face;
    uint16_t glyph { 0 };
    uint8_t vertical_align { 0 };
    CapitalsScaled capitals_scaled { CapitalsScaled::No };
};

// What the glyphs of a text look up rather than hold: their sections' metrics, by section
// index, and their images in the atlas, each image once; the sources of the glyphs drawn at
// their size (none for most texts), which a text that shed its glyphs keeps alone.
struct GlyphTables {
    std::vector<SectionMetrics> sections;
    std::vector<AtlasRect> images;
    std::shared_ptr<std::vector<LargeGlyph> const> large_glyphs;

    SectionMetrics section(uint32_t index) const { return index < sections.size() ? sections[index] : SectionMetrics {}; }
    float line_height(TextGlyph const& glyph) const { return section(glyph.section_index).line_height; }
    float font_ascent(TextGlyph const& glyph) const { return section(glyph.section_index).font_ascent; }
    AtlasRect atlas_rect(TextGlyph const& glyph) const { return glyph.image != 0 && glyph.image <= images.size() ? images[glyph.image - 1] : AtlasRect {}; }

    // The tables of a text that has none: every glyph reads zeros.
    static GlyphTables const& none()
    {
        static GlyphTables const empty;
        return empty;
    }
};

// The heights a glyph's baseline is worked out from, wanted only until its row is placed.
struct GlyphFace {
    float font_height { 0 }; // the section's sized family
    float face_height { 0 }; // the face that supplied the glyph; 0 for newline and marker glyphs
    float face_ascent { 0 }; // the same face's
};

// The leader a tab draws across the room it takes: copies of one glyph, every `advance`, on the
// baseline at `y`, from `start` to `end`.
struct RowLeader {
    float start { 0 };
    float end { 0 };
    float y { 0 };
    float advance { 0 };
    AtlasRect image;
    uint32_t section_index { 0 };
};

// One placed row. Its mesh is not kept here: the painter builds it from the glyphs when the
// row is shown (RowTessellator).
struct TextRow {
    // Exactly as many as it holds: rows are laid out once and kept.
    stdx::CompactList<TextGlyph> glyphs;
    Rect rect;
    uint32_t section_index_at_start { 0 };
    // How far the list label that begins the row stands left of where the row begins: its
    // alignment keeps it there.
    float label_overhang { 0 };
    // The part of the row's height that proportional line spacing adds below its text.
    float spacing_extra { 0 };
    // Where its first glyph stood on its line before the line was cut into rows (the row's
    // glyphs count from there).
    float pen_start { 0 };
    // Tabs' leaders, left to right; most rows have none.
    stdx::CompactList<RowLeader> leaders;
    // One for each glyph until the row is placed (none afterwards; a glyph without one reads
    // as zeros).
    stdx::CompactList<GlyphFace> faces;
};

// Every shaped line holds a row: its lists are one pointer each.
static_assert(sizeof(TextRow) == 56);

// How the rows of a text are laid out again besides its job: the slot they were laid out in,
// the paragraph's stops (its own list, shared), its justification and how its text was cut into
// rows (the rule by its code). The paragraphs of one style, one after the other, share one.
struct RowSettings {
    std::weak_ptr<FontSetSlot> slot;
    TabStops tab_stops;
    float pixels_per_point { 1 };
    float grid_pitch { 0 };
    // The line spacing when `has_spacing`.
    float spacing_value { 0 };
    uint8_t justification { 0 };
    uint8_t rule { 0 };
    bool has_spacing { false };

    std::optional<float> spacing() const { return has_spacing ? std::optional<float>(spacing_value) : std::nullopt; }
    void set_spacing(std::optional<float> value)
    {
        has_spacing = value.has_value();
        spacing_value = value.value_or(0);
    }
    // The same settings, the same stops' list and the same slot, still there.
    bool same_as(RowSettings const& other) const
    {
        return pixels_per_point == other.pixels_per_point && grid_pitch == other.grid_pitch && spacing_value == other.spacing_value && justification == other.justification
            && rule == other.rule && has_spacing == other.has_spacing && tab_stops.shared() == other.tab_stops.shared() && !slot.owner_before(other.slot)
            && !other.slot.owner_before(slot) && !slot.expired();
    }
};

// What the rows cut from one text were laid out and cut from: with it a row whose glyphs were
// shed is laid out again (`TextCache::row_glyphs`). Every shaped paragraph holds one: its job
// lies at the start of the same block, and the rows' texts hold it through the job
// (`LaidOutJob`); its settings are shared.
struct RowSource {
    TextLayoutJob job;
    std::shared_ptr<RowSettings const> settings;
    // The text cache's key for the text, when it was laid out through the cache.
    uint64_t cache_key { 0 };

    RowSettings const& how() const
    {
        static RowSettings const none;
        return settings ? *settings : none;
    }

    // The source's job, held through the source's own count.
    static std::shared_ptr<TextLayoutJob const> job_of(std::shared_ptr<RowSource const> const& source)
    {
        return source ? std::shared_ptr<TextLayoutJob const>(source, &source->job) : nullptr;
    }
    // The source whose job that is.
    static RowSource const& holding(TextLayoutJob const& job) { return *reinterpret_cast<RowSource const*>(&job); }
};

// A source's job is its first field: the source is found from the job.
static_assert(std::is_standard_layout_v<RowSource> && offsetof(RowSource, job) == 0);
// With its count, one block of 96 bytes.
static_assert(sizeof(RowSource) <= 72);

// The job a text was laid out from and, for a text cut to shed its glyphs, the source that
// holds that job (through the same pointer): one pointer where a text would otherwise hold
// both. Given a job of its own, it has no source.
class LaidOutJob {
public:
    using Job = std::shared_ptr<TextLayoutJob const>;

    LaidOutJob() = default;
    LaidOutJob(std::nullptr_t) { }
    LaidOutJob(Job job)
        : m_job(std::move(job))
    {
    }
    LaidOutJob& operator=(Job job)
    {
        m_job = std::move(job);
        m_from_source = false;
        return *this;
    }
    LaidOutJob& operator=(std::nullptr_t) { return *this = Job(); }

    // The source's job, and the source with it.
    void set_source(std::shared_ptr<RowSource const> const& source)
    {
        m_job = RowSource::job_of(source);
        m_from_source = m_job != nullptr;
    }
    RowSource const* source() const { return m_from_source ? &RowSource::holding(*m_job) : nullptr; }
    std::shared_ptr<RowSource const> shared_source() const { return m_from_source ? std::shared_ptr<RowSource const>(m_job, source()) : nullptr; }

    Job const& shared() const { return m_job; }
    operator Job const&() const { return m_job; }
    TextLayoutJob const* get() const { return m_job.get(); }
    TextLayoutJob const& operator*() const { return *m_job; }
    TextLayoutJob const* operator->() const { return m_job.get(); }
    explicit operator bool() const { return m_job != nullptr; }
    bool operator==(LaidOutJob const& other) const { return m_job == other.m_job; }
    bool operator==(Job const& other) const { return m_job == other; }
    bool operator==(std::nullptr_t) const { return m_job == nullptr; }

private:
    Job m_job;
    bool m_from_source { false };
};

struct LaidOutText {
    // Never empty; a text cut into rows gives one row to each line's text, which holds it in
    // place.
    stdx::InlineList<TextRow, 1> rows;
    // What it was laid out from. A text cut from a laid-out one whose glyphs may be shed also
    // holds where it came from: its source (`source()`) with the job, its row there and how
    // far a line moved it down within its row; a text laid out on its own has none. The
    // fields after the job take the room its flag leaves.
    [[no_unique_address]] LaidOutJob job;
    // Its rows keep their rectangles and spacing but no glyphs, leaders or tables (beyond its
    // large glyphs' sources): ask `TextCache::row_glyphs` for a text with them.
    bool glyphs_shed { false };
    float pixels_per_point { 1 };
    // Shared by the rows cut from one text.
    std::shared_ptr<GlyphTables const> tables;
    Rect rect;
    // For a text cut from a laid-out one: how many glyphs the rows before its row hold, and
    // how many its row holds (kept when the glyphs are shed: with them a row's characters are
    // read from its job's text, `TextCharacters`, without laying it out again).
    uint32_t glyph_start { 0 };
    uint32_t glyph_count { 0 };
    uint32_t row_index { 0 };
    float lowered_by { 0 };

    RowSource const* source() const { return job.source(); }
    std::shared_ptr<RowSource const> shared_source() const { return job.shared_source(); }
    GlyphTables const& glyph_tables() const { return tables ? *tables : GlyphTables::none(); }
    // The sources of the glyphs drawn at their size; none for most texts.
    std::vector<LargeGlyph> const* large_glyphs() const { return tables ? tables->large_glyphs.get() : nullptr; }
};

// Every shaped line holds one, its glyphs shed or not: with its count, one block of 160 bytes.
static_assert(sizeof(LaidOutText) == 136);

}
