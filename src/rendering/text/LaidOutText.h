#pragma once

#include "rendering/Geometry.h"
#include "rendering/text/GlyphEntry.h"
#include "rendering/text/SizedFace.h"
#include "rendering/text/TabStop.h"
#include "rendering/text/TextLayoutJob.h"
#include "stdx/CompactList.h"
#include "stdx/InlineList.h"
#include "stdx/SharedConst.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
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

// Beside rows being laid out, for each row one face for each of its glyphs (a glyph without
// one reads as zeros); the placed rows keep none.
using RowFaces = std::vector<stdx::CompactList<GlyphFace>>;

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
};

// Every shaped line holds a row: its lists are one pointer each.
static_assert(sizeof(TextRow) == 48);

// How the rows of a text are laid out again besides its job: the slot they were laid out in,
// the paragraph's stops (its own list, shared), its justification and how its text was cut into
// rows (the rule by its code). The paragraphs of one style, one after the other, share one.
struct RowSettings {
    std::weak_ptr<FontSetSlot> slot;
    // The slot's address, compared while `slot` has not expired: no count of the slot's is
    // taken or given back for that, where every shaping thread asks for settings.
    FontSetSlot const* slot_address { nullptr };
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
    // Made for `at`, which is still there.
    bool made_for(FontSetSlot const& at) const { return slot_address == &at && !slot.expired(); }
};

// What the rows cut from one text were laid out and cut from: with it a row whose glyphs were
// shed is laid out again (`TextCache::row_glyphs`). Every shaped paragraph holds one: its job
// lies at the start of the same block, and the rows' texts hold it through the job
// (`LaidOutJob`); its settings are shared. The text cache's key for it is made again from the
// job where it is wanted.
struct RowSource {
    // Whether the source was made in a `RowSourceBlock` with room for a row's text, and whether
    // that room was taken.
    enum class Room : uint8_t { None, Free, Taken };

    // The field after it takes the room the job leaves at its end.
    [[no_unique_address]] TextLayoutJob job;
    mutable std::atomic<Room> room { Room::None };
    stdx::SharedConst<RowSettings> settings;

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
// With its count, one block of 80 bytes.
static_assert(sizeof(RowSource) <= 56);

struct RowSourceBlock;

// The job a text was laid out from and, for a text cut to shed its glyphs, the source that
// holds that job (through the same pointer): one pointer where a text would otherwise hold
// both. Given a job of its own, it has no source. The text that stands in its source's block
// (`RowSourceBlock`) holds the block without a count (one would keep the block for ever): its
// copies hold the source as the others do.
class LaidOutJob {
public:
    using Job = std::shared_ptr<TextLayoutJob const>;

    LaidOutJob()
        : m_job()
    {
    }
    LaidOutJob(std::nullptr_t)
        : m_job()
    {
    }
    LaidOutJob(Job job)
        : m_job(std::move(job))
    {
    }
    LaidOutJob(LaidOutJob const& other)
        : m_job(other.shared())
        , m_from(other.m_from == From::Block ? From::Source : other.m_from)
    {
    }
    LaidOutJob(LaidOutJob&& other) noexcept
        : m_job(other.m_from == From::Block ? other.shared() : std::move(other.m_job))
        , m_from(other.m_from == From::Block ? From::Source : std::exchange(other.m_from, From::Own))
    {
    }
    ~LaidOutJob() { clear(); }
    LaidOutJob& operator=(LaidOutJob const& other)
    {
        if (this != &other)
            assign(other.shared(), other.m_from == From::Own ? From::Own : From::Source);
        return *this;
    }
    LaidOutJob& operator=(LaidOutJob&& other) noexcept
    {
        if (this == &other)
            return *this;
        if (other.m_from == From::Block)
            return *this = static_cast<LaidOutJob const&>(other);
        assign(std::move(other.m_job), std::exchange(other.m_from, From::Own));
        return *this;
    }
    LaidOutJob& operator=(Job job)
    {
        assign(std::move(job), From::Own);
        return *this;
    }
    LaidOutJob& operator=(std::nullptr_t) { return *this = Job(); }

    // The source's job, and the source with it.
    void set_source(std::shared_ptr<RowSource const> const& source)
    {
        Job job = RowSource::job_of(source);
        bool const from_source = job != nullptr;
        assign(std::move(job), from_source ? From::Source : From::Own);
    }
    // For the text that stands in `source`'s block: the source, held without a count.
    void set_block_source(std::shared_ptr<RowSource const> const& source);
    // The text stands in its source's block.
    bool in_block() const { return m_from == From::Block; }

    RowSource const* source() const;
    std::shared_ptr<RowSource const> shared_source() const
    {
        if (m_from == From::Own)
            return nullptr;
        return std::shared_ptr<RowSource const>(shared(), source());
    }

    // The job with a count.
    Job shared() const { return m_from == From::Block ? m_block_job.lock() : m_job; }
    operator Job() const { return shared(); }
    TextLayoutJob const* get() const;
    TextLayoutJob const& operator*() const { return *get(); }
    TextLayoutJob const* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(LaidOutJob const& other) const { return get() == other.get(); }
    bool operator==(Job const& other) const { return get() == other.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    enum class From : uint8_t { Own, Source, Block };

    void clear()
    {
        if (m_from == From::Block)
            m_block_job.~weak_ptr();
        else
            m_job.~shared_ptr();
    }
    void assign(Job job, From from)
    {
        clear();
        new (&m_job) Job(std::move(job));
        m_from = from;
    }
    RowSourceBlock const& block() const;

    union {
        Job m_job;
        // Only for the text in its source's block: the source's job.
        std::weak_ptr<TextLayoutJob const> m_block_job;
    };
    From m_from { From::Own };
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
    // From the origin down to its last row's bottom, as wide as its rows and the origin.
    Rect bounds() const
    {
        Rect bounds { 0, 0, 0, rows.empty() ? 0.0f : rows.back().rect.max_y };
        for (auto const& row : rows) {
            bounds.min_x = std::min(bounds.min_x, row.rect.min_x);
            bounds.max_x = std::max(bounds.max_x, row.rect.max_x);
        }
        return bounds;
    }
    // The sources of the glyphs drawn at their size; none for most texts.
    std::vector<LargeGlyph> const* large_glyphs() const { return tables ? tables->large_glyphs.get() : nullptr; }
};

// Every shaped line holds one, its glyphs shed or not: with its count, one block of 144 bytes,
// unless it stands in its source's block.
static_assert(sizeof(LaidOutText) == 112);

// A source made with room for the text of one of its rows without glyphs: the first text shed
// from it (`TextCache::shed_glyphs`) stands there, so that a paragraph of one line holds one
// block for its row's text and its source.
struct RowSourceBlock {
    RowSource source;
    mutable LaidOutText text;

    RowSourceBlock() { source.room.store(RowSource::Room::Free, std::memory_order_relaxed); }

    // The block a source was made in; none for a source made on its own.
    static RowSourceBlock const* of(RowSource const& source)
    {
        return source.room.load(std::memory_order_relaxed) != RowSource::Room::None ? reinterpret_cast<RowSourceBlock const*>(&source) : nullptr;
    }
    // The room for a text, to the first who asks; none afterwards.
    LaidOutText* take_room() const
    {
        auto free = RowSource::Room::Free;
        return source.room.compare_exchange_strong(free, RowSource::Room::Taken, std::memory_order_acq_rel) ? &text : nullptr;
    }
};

// The source is the block's first field, the text found from its job.
static_assert(std::is_standard_layout_v<LaidOutText> && std::is_standard_layout_v<RowSourceBlock> && offsetof(RowSourceBlock, source) == 0);
// With its count, one block of 192 bytes, where the source and the text apart take 80 and 144.
static_assert(sizeof(RowSourceBlock) <= 168);

inline RowSourceBlock const& LaidOutJob::block() const
{
    auto const* text = reinterpret_cast<char const*>(this) - offsetof(LaidOutText, job);
    return *reinterpret_cast<RowSourceBlock const*>(text - offsetof(RowSourceBlock, text));
}

inline void LaidOutJob::set_block_source(std::shared_ptr<RowSource const> const& source)
{
    Job job = RowSource::job_of(source);
    RowSourceBlock const* made_in = job ? RowSourceBlock::of(*source) : nullptr;
    if (!made_in || &made_in->text.job != this) {
        set_source(source);
        return;
    }
    clear();
    new (&m_block_job) std::weak_ptr<TextLayoutJob const>(job);
    m_from = From::Block;
}

inline RowSource const* LaidOutJob::source() const
{
    switch (m_from) {
    case From::Own:
        return nullptr;
    case From::Source:
        return &RowSource::holding(*m_job);
    case From::Block:
        return &block().source;
    }
    return nullptr;
}

inline TextLayoutJob const* LaidOutJob::get() const { return m_from == From::Block ? &block().source.job : m_job.get(); }

}
