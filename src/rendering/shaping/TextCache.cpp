#include "rendering/shaping/TextCache.h"

#include "rendering/shaping/TextPieces.h"

#include "rendering/text/TextLayout.h"
#include "rendering/typesetting/LayoutNode.h"
#include "stdx/SortWords.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <atomic>
#include <exception>
#include <shared_mutex>
#include <utility>

namespace quarvel::rendering {

namespace {

// A float's bit pattern, -0 read as +0 and every NaN as one NaN.
uint32_t canonical_bits(float value)
{
    if (value == 0.0f)
        return 0;
    return std::isnan(value) ? 0x7fc00000u : std::bit_cast<uint32_t>(value);
}

// A multiply-rotate hash over 64-bit words with a final avalanche: one multiplication a word
// keeps the chain short, the avalanche spreads every bit over the key.
class KeyHasher {
public:
    void word(uint64_t value) { m_state = std::rotl((m_state ^ value) * 0x9e3779b97f4a7c15ull, 31); }

    void numbers(float first, float second) { word(uint64_t(canonical_bits(first)) | uint64_t(canonical_bits(second)) << 32); }

    void colors(stdx::Color first, stdx::Color second) { word(uint64_t(packed(first)) | uint64_t(packed(second)) << 32); }

    void bytes(std::string_view data)
    {
        word(data.size());
        size_t i = 0;
        for (; i + 8 <= data.size(); i += 8) {
            uint64_t chunk;
            std::memcpy(&chunk, data.data() + i, 8);
            word(chunk);
        }
        if (i < data.size()) {
            uint64_t chunk = 0;
            std::memcpy(&chunk, data.data() + i, data.size() - i);
            word(chunk);
        }
    }

    uint64_t finish() const
    {
        uint64_t h = m_state;
        h ^= h >> 31;
        h *= 0x94d049bb133111ebull;
        h ^= h >> 29;
        h *= 0xbf58476d1ce4e5b9ull;
        h ^= h >> 32;
        return h;
    }

private:
    static uint32_t packed(stdx::Color color) { return uint32_t(color.r) | uint32_t(color.g) << 8 | uint32_t(color.b) << 16 | uint32_t(color.a) << 24; }

    uint64_t m_state { 0x243f6a8885a308d3ull };
};

void hash_stroke(KeyHasher& hasher, Stroke const& stroke)
{
    hasher.word(uint64_t(canonical_bits(stroke.width)) | uint64_t(stroke.color.r) << 32 | uint64_t(stroke.color.g) << 40
        | uint64_t(stroke.color.b) << 48 | uint64_t(stroke.color.a) << 56);
}

void hash_format(KeyHasher& hasher, RunFormat const& format)
{
    hasher.bytes(format.font_family.name());
    hasher.numbers(format.font_size, format.line_height.value_or(0));
    hash_stroke(hasher, format.underline);
    hash_stroke(hasher, format.double_underline);
    hash_stroke(hasher, format.strikethrough);
    hash_stroke(hasher, format.double_strikethrough);
    hasher.colors(format.color, format.background);
    hasher.word(uint64_t(format.italic) | uint64_t(format.bold) << 8 | uint64_t(format.small_caps) << 16 | uint64_t(format.page_field) << 24
        | uint64_t(format.vertical_align) << 32 | uint64_t(format.glyph_kind) << 40 | uint64_t(format.font_family.tag()) << 48
        | uint64_t(format.line_height.has_value()) << 56 | uint64_t(format.continues_character) << 57 | uint64_t(format.label_alignment) << 58
        | uint64_t(format.kerning) << 60 | uint64_t(format.line_from_text) << 61
        | uint64_t(format.no_position) << 62);
    if (format.glyph_kind == static_cast<uint8_t>(GlyphKind::InlineObject))
        hasher.numbers(format.object_width, format.object_height);
    if (format.east_asian_spacing != 0)
        hasher.numbers(format.east_asian_spacing, 0);
}

bool same_inputs(TextLayoutJob const& job, std::span<TabStop const> tab_stops, uint8_t justification, TextLayoutInputs const& inputs)
{
    return job.text == inputs.text && std::equal(job.sections.begin(), job.sections.end(), inputs.sections.begin(), inputs.sections.end())
        && job.wrap_width == inputs.wrap_width && job.formatting_marks == inputs.formatting_marks && job.pen_start == inputs.pen_start
        && std::equal(tab_stops.begin(), tab_stops.end(), inputs.tab_stops.begin(), inputs.tab_stops.end())
        && justification == static_cast<uint8_t>(inputs.justification);
}

bool same_inputs(TextCacheEntry const& entry, TextLayoutInputs const& inputs)
{
    return same_inputs(*entry.job, entry.tab_stops, entry.justification, inputs);
}

}

bool TextLayoutInputs::shares_tab_stops() const
{
    return shared_tab_stops && shared_tab_stops->view().data() == tab_stops.data() && shared_tab_stops->size() == tab_stops.size();
}

TabStops TextLayoutInputs::kept_tab_stops() const
{
    if (shares_tab_stops())
        return *shared_tab_stops;
    return TabStops(tab_stops);
}

TextSections TextLayoutInputs::kept_sections() const
{
    if (shared_sections && shared_sections->data() == sections.data() && shared_sections->size() == sections.size())
        return *shared_sections;
    TextSections copy;
    copy.assign(sections.begin(), sections.end());
    return copy;
}

uint64_t TextCache::key(TextLayoutInputs const& inputs)
{
    KeyHasher hasher;
    hasher.bytes(inputs.text);
    hasher.word(inputs.sections.size() | uint64_t(inputs.formatting_marks) << 40 | uint64_t(inputs.justification) << 48);
    for (auto const& section : inputs.sections) {
        hash_format(hasher, section.format);
        hasher.word(section.byte_start);
        hasher.word(section.byte_end);
        hasher.numbers(section.leading_space, 0);
    }
    hasher.numbers(inputs.wrap_width, inputs.pen_start);
    hasher.word(inputs.tab_stops.size());
    size_t i = 0;
    for (; i + 2 <= inputs.tab_stops.size(); i += 2)
        hasher.numbers(inputs.tab_stops[i].position, inputs.tab_stops[i + 1].position);
    if (i < inputs.tab_stops.size())
        hasher.numbers(inputs.tab_stops[i].position, 0);
    // Most paragraphs' stops are all start stops without leaders, which add nothing.
    uint64_t kinds = 0;
    for (size_t k = 0; k < inputs.tab_stops.size(); ++k) {
        auto const& stop = inputs.tab_stops[k];
        if (stop.alignment != TabAlignment::Start || stop.leader != TabLeader::None)
            kinds = kinds * 31 + (k << 8 | static_cast<uint64_t>(stop.alignment) << 4 | static_cast<uint64_t>(stop.leader));
    }
    if (kinds != 0)
        hasher.word(kinds);
    return hasher.finish();
}

namespace {

// What a job holds beside itself: its text past the string's own room, its sections (a list the
// framed segment may share), its widths.
size_t job_bytes(TextLayoutJob const& job)
{
    return sizeof(TextLayoutJob) + job.text.capacity() + job.sections.capacity() * sizeof(TextSection) + job.row_widths.capacity() * sizeof(float);
}

}

size_t TextCache::bytes_of(TextCacheEntry const& entry)
{
    // The map's node and bucket besides the entry itself.
    // The stops are the framed paragraph's list, shared.
    size_t bytes = sizeof(TextCacheEntry) + sizeof(uint64_t) + 4 * sizeof(void*);
    if (entry.job)
        bytes += job_bytes(*entry.job);
    if (!entry.cut)
        return bytes;
    bytes += sizeof(CutRowTexts) + entry.cut->rows.capacity() * sizeof(std::shared_ptr<LaidOutText const>);
    GlyphTables const* tables = nullptr;
    std::vector<LargeGlyph> const* large = nullptr;
    for (auto const& text : entry.cut->rows) {
        if (!text)
            continue;
        bytes += sizeof(LaidOutText) + 2 * sizeof(void*) + text->rows.capacity() * sizeof(TextRow);
        for (auto const& row : text->rows)
            bytes += row.glyphs.capacity() * sizeof(TextGlyph) + row.leaders.capacity() * sizeof(RowLeader);
        // The rows of one text share its tables.
        if (text->tables && text->tables.get() != tables) {
            tables = text->tables.get();
            bytes += sizeof(GlyphTables) + tables->sections.capacity() * sizeof(SectionMetrics) + tables->images.capacity() * sizeof(AtlasRect);
        }
        if (text->large_glyphs() && text->large_glyphs() != large) {
            large = text->large_glyphs();
            bytes += large->capacity() * sizeof(LargeGlyph);
        }
    }
    // The rows of one text share its source, which holds the entry's job or a copy of it.
    if (!entry.cut->rows.empty() && entry.cut->rows.front() && entry.cut->rows.front()->source()) {
        RowSource const& source = *entry.cut->rows.front()->source();
        bytes += (RowSourceBlock::of(source) ? sizeof(RowSourceBlock) : sizeof(RowSource)) + 2 * sizeof(void*) - sizeof(TextLayoutJob);
        if (entry.job.get() != &source.job)
            bytes += job_bytes(source.job);
    }
    return bytes;
}

void TextCache::keep_within_budget(FontSetSlot& slot)
{
    if (slot.text_cache_bytes <= slot.text_cache_budget)
        return;
    // The count is made again as the entries are read (one walk of the map's nodes): the map
    // may have been emptied from outside.
    struct Use {
        uint32_t generation;
        uint64_t used;
        decltype(slot.text_cache)::iterator entry;
    };
    std::vector<Use> uses;
    uses.reserve(slot.text_cache.size());
    size_t held = 0;
    for (auto it = slot.text_cache.begin(); it != slot.text_cache.end(); ++it) {
        held += it->second.bytes;
        uses.push_back(Use { it->second.generation, it->second.used, it });
    }
    slot.text_cache_bytes = held;
    if (held <= slot.text_cache_budget)
        return;
    // Generations count up from the slot's current one backwards: an older one is further
    // below it.
    uint32_t const now = slot.generation;
    std::sort(uses.begin(), uses.end(), [now](Use const& a, Use const& b) {
        uint32_t const age_a = now - a.generation;
        uint32_t const age_b = now - b.generation;
        if (age_a != age_b)
            return age_a > age_b;
        return a.used < b.used;
    });
    size_t const target = slot.text_cache_budget / 4 * 3;
    for (auto const& use : uses) {
        if (slot.text_cache_bytes <= target)
            break;
        // Erasing one entry leaves the others' iterators valid.
        slot.text_cache_bytes -= std::min(slot.text_cache_bytes, use.entry->second.bytes);
        slot.text_cache.erase(use.entry);
    }
}

namespace {

// An entry's rows stored, its count in the slot's with them.
void store_cut(FontSetSlot& slot, TextCacheEntry& entry, std::shared_ptr<CutRowTexts const> cut)
{
    slot.text_cache_bytes -= std::min(slot.text_cache_bytes, entry.bytes);
    entry.cut = std::move(cut);
    entry.bytes = TextCache::bytes_of(entry);
    slot.text_cache_bytes += entry.bytes;
}

void fill_job(TextLayoutJob& job, TextLayoutInputs const& inputs)
{
    job.text = inputs.text;
    job.sections = inputs.kept_sections();
    job.wrap_width = inputs.wrap_width;
    job.formatting_marks = inputs.formatting_marks;
    job.pen_start = inputs.pen_start;
}

// The settings of rows laid out from `inputs` in `slot` and cut `way`: the last ones made on
// this thread with the same values when there are such (paragraphs of one style come one
// after the other), else new ones kept for the next.
stdx::SharedConst<RowSettings> shared_settings(FontSetSlot& slot, TextLayoutInputs const& inputs, LineCut const& way)
{
    // A few, as the paragraphs of a list and those between them take turns. They are compared
    // with the inputs before settings are made: making them takes counts of the slot and the
    // stops that every shaping thread shares.
    constexpr size_t kept = 4;
    thread_local std::array<stdx::SharedConst<RowSettings>, kept> t_recent;
    thread_local size_t t_next = 0;
    // The stops' list the settings would keep: the inputs' own when they are shared, none for
    // no stops, else a new one, which no settings made before holds.
    bool const shared = inputs.shares_tab_stops();
    bool const new_list = !shared && !inputs.tab_stops.empty();
    void const* const stops = shared ? inputs.shared_tab_stops->shared() : nullptr;
    for (auto const& recent : t_recent) {
        if (!new_list && recent && recent->tab_stops.shared() == stops && recent->justification == static_cast<uint8_t>(inputs.justification) && recent->rule == static_cast<uint8_t>(way.rule)
            && recent->spacing() == way.spacing && recent->pixels_per_point == way.pixels_per_point && recent->grid_pitch == way.grid_pitch && recent->made_for(slot))
            return recent;
    }
    RowSettings wanted;
    wanted.slot = slot.weak_from_this();
    wanted.slot_address = &slot;
    wanted.tab_stops = inputs.kept_tab_stops();
    wanted.justification = static_cast<uint8_t>(inputs.justification);
    wanted.rule = static_cast<uint8_t>(way.rule);
    wanted.set_spacing(way.spacing);
    wanted.pixels_per_point = way.pixels_per_point;
    wanted.grid_pitch = way.grid_pitch;
    auto made = stdx::SharedConst<RowSettings>::make(std::move(wanted));
    t_recent[t_next] = made;
    t_next = (t_next + 1) % kept;
    return made;
}

// Everything but the job.
void fill_source(RowSource& source, FontSetSlot& slot, TextLayoutInputs const& inputs, LineCut const& way)
{
    source.settings = shared_settings(slot, inputs, way);
}

bool source_fits(RowSource const& source, FontSetSlot const& slot, TextLayoutInputs const& inputs, LineCut const& way)
{
    RowSettings const& how = source.how();
    return how.justification == static_cast<uint8_t>(inputs.justification) && how.rule == static_cast<uint8_t>(way.rule) && how.spacing() == way.spacing
        && how.pixels_per_point == way.pixels_per_point && how.grid_pitch == way.grid_pitch
        && std::equal(how.tab_stops.begin(), how.tab_stops.end(), inputs.tab_stops.begin(), inputs.tab_stops.end()) && how.made_for(slot);
}

// A job to lay out, and the source its rows keep, in one block with it (and room for a row's
// text without glyphs), where the slot's rows may shed their glyphs.
struct MadeJob {
    std::shared_ptr<TextLayoutJob> job;
    std::shared_ptr<RowSource const> source;
};

MadeJob job_for(FontSetSlot& slot, TextLayoutInputs const& inputs, LineCut const& way)
{
    if (!slot.shed_glyphs) {
        auto job = std::make_shared<TextLayoutJob>();
        fill_job(*job, inputs);
        return MadeJob { std::move(job), nullptr };
    }
    auto block = std::make_shared<RowSourceBlock>();
    RowSource& source = block->source;
    fill_job(source.job, inputs);
    fill_source(source, slot, inputs, way);
    std::shared_ptr<TextLayoutJob> job(block, &source.job);
    return MadeJob { std::move(job), std::shared_ptr<RowSource const>(std::move(block), &source) };
}

// `source`: the one made with the text's job, if any; it is kept when it fits the inputs and
// the cut, else a source is made with a copy of the job (the same text cut another way).
std::shared_ptr<CutRowTexts> cut_of(FontSetSlot& slot, LaidOutText&& text, TextLayoutInputs const& inputs, LineCut const& way, std::shared_ptr<RowSource const> source)
{
    // Only rows that may shed their glyphs keep what they were laid out from.
    if (slot.shed_glyphs) {
        if (!source || &source->job != text.job.get() || !source_fits(*source, slot, inputs, way)) {
            auto made = std::make_shared<RowSource>();
            if (text.job)
                made->job = *text.job;
            else
                fill_job(made->job, inputs);
            fill_source(*made, slot, inputs, way);
            source = std::move(made);
        }
        text.job.set_source(source);
    }
    auto cut = std::make_shared<CutRowTexts>();
    cut->rows = ShapedLine::cut_row_texts(std::move(text), way.rule, way.spacing, way.pixels_per_point, way.grid_pitch);
    cut->rule = static_cast<uint8_t>(way.rule);
    cut->spacing = way.spacing;
    cut->pixels_per_point = way.pixels_per_point;
    cut->grid_pitch = way.grid_pitch;
    return cut;
}

bool cut_the_same_way(CutRowTexts const& cut, LineCut const& way)
{
    return cut.rule == static_cast<uint8_t>(way.rule) && cut.spacing == way.spacing && cut.pixels_per_point == way.pixels_per_point && cut.grid_pitch == way.grid_pitch;
}

}

namespace {

// The sharing this thread's requests go through, while it shapes with others, and the
// thread's number there.
thread_local TextCache::Sharing* t_sharing = nullptr;
thread_local bool t_uncached = false;
thread_local size_t t_sharing_thread = 0;

bool same_line_cut(LineCut const& first, LineCut const& second)
{
    return first.rule == second.rule && first.spacing == second.spacing && first.pixels_per_point == second.pixels_per_point && first.grid_pitch == second.grid_pitch;
}

}

// A text claimed by the thread laying it out; the threads that ask for it meanwhile wait
// until it is ready.
struct TextCache::Sharing::Pending {
    std::shared_ptr<TextLayoutJob const> job;
    // Views into the framed stage, which outlives the threads.
    std::span<TabStop const> tab_stops;
    uint8_t justification { 0 };
    LineCut way;
    // Under the claims' mutex: whether the rows are ready, and how many threads wait for
    // them (woken only when some do).
    bool ready { false };
    uint32_t waiting { 0 };
    std::atomic<bool> woken { false };
    std::shared_ptr<CutRowTexts const> cut;
    std::exception_ptr failure;
};

namespace {

// The rows of a claimed text (or what laying it out threw) handed to the threads that wait.
void publish(std::mutex& claims_mutex, TextCache::Sharing::Pending& pending, std::shared_ptr<CutRowTexts const> cut, std::exception_ptr failure)
{
    bool wake = false;
    {
        std::lock_guard lock(claims_mutex);
        pending.cut = std::move(cut);
        pending.failure = std::move(failure);
        pending.ready = true;
        wake = pending.waiting > 0;
    }
    if (wake) {
        pending.woken.store(true, std::memory_order_release);
        pending.woken.notify_all();
    }
}

}

TextCache::Sharing::Sharing(FontSetSlot const& slot, size_t threads, std::span<uint64_t const> known)
    : m_share(slot.text_cache_budget / std::max<size_t>(threads, 1))
    , m_writes(threads)
{
    std::vector<uint64_t> keys(known.begin(), known.end());
    stdx::sort_words(keys);
    for (size_t i = 1; i < keys.size(); ++i) {
        if (keys[i] == keys[i - 1])
            m_repeated.insert(keys[i]);
    }
}

TextCache::Sharing::~Sharing() = default;

TextCache::Sharing::Joined::Joined(Sharing& sharing, size_t thread)
    : m_previous(std::exchange(t_sharing, &sharing))
    , m_previous_thread(std::exchange(t_sharing_thread, thread))
{
}

TextCache::Sharing::Joined::~Joined()
{
    t_sharing = m_previous;
    t_sharing_thread = m_previous_thread;
}

void TextCache::Sharing::apply(FontSetSlot& slot)
{
    std::lock_guard lock(slot.mutex);
    for (auto& writes : m_writes) {
        for (auto key : writes.used) {
            if (auto found = slot.text_cache.find(key); found != slot.text_cache.end()) {
                found->second.generation = slot.generation;
                found->second.used = ++slot.text_cache_uses;
            }
        }
        // The first text made under a key takes it, as when made one after another.
        for (auto& made : writes.made) {
            if (!made.entry.cut)
                continue;
            made.entry.generation = slot.generation;
            made.entry.used = ++slot.text_cache_uses;
            // Its bytes, counted on its thread, are not in the slot's count yet.
            if (auto [entry, stored] = slot.text_cache.try_emplace(made.key, std::move(made.entry)); stored)
                slot.text_cache_bytes += entry->second.bytes;
        }
        for (auto& recut : writes.recut) {
            if (auto found = slot.text_cache.find(recut.key); found != slot.text_cache.end() && found->second.job == recut.job)
                store_cut(slot, found->second, std::move(recut.cut));
        }
        writes = {};
    }
    TextCache::keep_within_budget(slot);
}

std::shared_ptr<CutRowTexts const> TextCache::shared_row_texts(FontSetSlot& slot, TextLayoutInputs const& inputs, LineCut const& way, uint64_t key, Sharing& sharing)
{
    Sharing::Writes& writes = sharing.m_writes[t_sharing_thread];
    std::shared_ptr<TextLayoutJob const> job;
    std::shared_ptr<RowSource const> source;
    FontSet* font_set = nullptr;
    // Whether the key was free: the text laid out takes it then.
    bool key_free = false;
    {
        std::shared_lock lock(slot.mutex);
        font_set = slot.font_set.get();
        auto found = slot.text_cache.find(key);
        if (found != slot.text_cache.end() && same_inputs(found->second, inputs)) {
            TextCacheEntry const& entry = found->second;
            writes.used.push_back(key);
            if (entry.cut && cut_the_same_way(*entry.cut, way))
                return entry.cut;
            // The same text cut another way (another line spacing) is laid out again.
            job = entry.job;
        } else {
            key_free = found == slot.text_cache.end();
        }
    }

    // The first thread to ask for a text lays it out and the others wait for its rows.
    // Another text under the same key, or the same cut another way, is laid out on its own.
    auto& claims = sharing.m_claims[key % Sharing::claim_parts];
    Sharing::Pending* claimed = nullptr;
    if (sharing.m_repeated.contains(key)) {
        std::unique_lock lock(claims.mutex);
        auto [found, first] = claims.pending.try_emplace(key);
        Sharing::Pending& pending = found->second;
        if (first) {
            if (!job) {
                auto made = job_for(slot, inputs, way);
                job = std::move(made.job);
                source = std::move(made.source);
            }
            pending.job = job;
            pending.tab_stops = inputs.tab_stops;
            pending.justification = static_cast<uint8_t>(inputs.justification);
            pending.way = way;
            claimed = &pending;
        } else if (same_inputs(*pending.job, pending.tab_stops, pending.justification, inputs) && same_line_cut(pending.way, way)) {
            // The claim stays where it is until the sharing ends.
            if (!pending.ready) {
                ++pending.waiting;
                lock.unlock();
                pending.woken.wait(false, std::memory_order_acquire);
                lock.lock();
            }
            if (pending.failure)
                std::rethrow_exception(pending.failure);
            return pending.cut;
        }
    }
    if (!job) {
        auto made = job_for(slot, inputs, way);
        job = std::move(made.job);
        source = std::move(made.source);
    }

    std::shared_ptr<CutRowTexts const> cut;
    try {
        cut = cut_of(slot, layout_text(*font_set, job, inputs.tab_stops, inputs.justification), inputs, way, std::move(source));
    } catch (...) {
        if (claimed)
            publish(claims.mutex, *claimed, nullptr, std::current_exception());
        throw;
    }
    if (claimed)
        publish(claims.mutex, *claimed, cut, nullptr);
    if (key_free) {
        auto& made = writes.made.emplace_back(Sharing::Writes::Made { key,
            TextCacheEntry { job, inputs.kept_tab_stops(), static_cast<uint8_t>(inputs.justification), cut, 0, 0, 0 } });
        made.entry.bytes = bytes_of(made.entry);
        writes.made_bytes += made.entry.bytes;
        // Past the thread's share the oldest rows go: the cache would drop them when the
        // sharing ends, and a whole document's rows held till then are its peak.
        while (writes.made_bytes > sharing.m_share && writes.first_held + 1 < writes.made.size()) {
            auto& oldest = writes.made[writes.first_held++].entry;
            writes.made_bytes -= std::min(writes.made_bytes, oldest.bytes);
            oldest.cut.reset();
        }
        // Those are written nowhere (`apply` passes over a text without rows): once they are
        // half the list they go, so that the list keeps to the share as well, not one record
        // for every text of the document.
        if (writes.first_held > writes.made.size() / 2) {
            writes.made.erase(writes.made.begin(), writes.made.begin() + static_cast<std::ptrdiff_t>(writes.first_held));
            writes.first_held = 0;
        }
    } else {
        writes.recut.push_back(Sharing::Writes::Recut { key, job, cut });
    }
    return cut;
}

namespace {

// `text` without its glyphs, leaders and tables, as `TextCache::shed_glyphs` gives it.
void fill_shed(LaidOutText& shed, LaidOutText const& text)
{
    shed.rows.reserve(text.rows.size());
    for (auto const& row : text.rows) {
        TextRow& kept = shed.rows.emplace_back();
        kept.rect = row.rect;
        kept.section_index_at_start = row.section_index_at_start;
        kept.label_overhang = row.label_overhang;
        kept.spacing_extra = row.spacing_extra;
    }
    shed.job = text.job;
    // Shared by the text's rows; it tells the painter which rows draw glyphs of their own.
    if (text.large_glyphs()) {
        auto tables = std::make_shared<GlyphTables>();
        tables->large_glyphs = text.tables->large_glyphs;
        shed.tables = std::move(tables);
    }
    shed.pixels_per_point = text.pixels_per_point;
    shed.row_index = text.row_index;
    shed.lowered_by = text.lowered_by;
    shed.glyph_start = text.glyph_start;
    shed.glyph_count = text.glyph_count;
    shed.glyphs_shed = true;
}

// The same allocated apart from its count block: a weak pointer to it (`FontSetSlot::
// shed_pieces`) then keeps only the block once the text is gone.
std::shared_ptr<LaidOutText const> shed_apart(std::shared_ptr<LaidOutText const> const& text)
{
    if (!text || !text->source() || text->glyphs_shed)
        return text;
    std::shared_ptr<LaidOutText> shed(new LaidOutText());
    fill_shed(*shed, *text);
    return shed;
}

// The count block a row's weak pointer keeps after the row is gone (the rows kept are
// allocated apart from theirs, so that the text itself goes).
constexpr size_t count_block_bytes = 32;

size_t shed_piece_bytes(ShedPieceEntry const& entry)
{
    // The map's node and bucket besides the entry itself.
    return sizeof(ShedPieceEntry) + sizeof(uint64_t) + 4 * sizeof(void*) + entry.rows.capacity() * (sizeof(std::weak_ptr<LaidOutText const>) + count_block_bytes);
}

uint64_t shed_piece_key(TextLayoutInputs const& piece, bool last)
{
    return TextCache::key(piece) ^ (last ? 0x9e3779b97f4a7c15ull : 0);
}

// Under the memo's mutex: past its budget, the entries whose lines are gone go, then the least
// recently used until it holds three quarters of it.
void keep_shed_pieces_within_budget(FontSetSlot& slot)
{
    if (slot.shed_pieces_bytes <= slot.shed_pieces_budget)
        return;
    for (auto it = slot.shed_pieces.begin(); it != slot.shed_pieces.end();) {
        if (it->second.rows.empty() || it->second.rows.front().expired()) {
            slot.shed_pieces_bytes -= std::min(slot.shed_pieces_bytes, shed_piece_bytes(it->second));
            it = slot.shed_pieces.erase(it);
        } else {
            ++it;
        }
    }
    if (slot.shed_pieces_bytes <= slot.shed_pieces_budget)
        return;
    std::vector<std::pair<uint64_t, uint64_t>> uses;
    uses.reserve(slot.shed_pieces.size());
    for (auto const& [key, entry] : slot.shed_pieces)
        uses.emplace_back(entry.used, key);
    std::sort(uses.begin(), uses.end());
    size_t const target = slot.shed_pieces_budget / 4 * 3;
    for (auto const& use : uses) {
        if (slot.shed_pieces_bytes <= target)
            break;
        auto found = slot.shed_pieces.find(use.second);
        slot.shed_pieces_bytes -= std::min(slot.shed_pieces_bytes, shed_piece_bytes(found->second));
        slot.shed_pieces.erase(found);
    }
}

// What a piece gave before, when its rows are all still held and were laid out from the same
// inputs and cut the same way.
std::optional<TextPieces::Kept> recall_shed_piece(FontSetSlot& slot, TextLayoutInputs const& piece, LineCut const& way, bool last)
{
    uint64_t const key = shed_piece_key(piece, last);
    std::lock_guard lock(slot.shed_pieces_mutex);
    auto found = slot.shed_pieces.find(key);
    if (found == slot.shed_pieces.end())
        return std::nullopt;
    ShedPieceEntry& entry = found->second;
    TextPieces::Kept kept { {}, entry.next_section, entry.next_byte, entry.next_pen };
    kept.rows.reserve(entry.rows.size());
    for (auto const& row : entry.rows) {
        auto held = row.lock();
        if (!held) {
            slot.shed_pieces_bytes -= std::min(slot.shed_pieces_bytes, shed_piece_bytes(entry));
            slot.shed_pieces.erase(found);
            return std::nullopt;
        }
        kept.rows.push_back(std::move(held));
    }
    RowSource const* source = kept.rows.empty() ? nullptr : kept.rows.front()->source();
    if (entry.last != last || !source)
        return std::nullopt;
    RowSettings const& how = source->how();
    if (!same_inputs(source->job, how.tab_stops, how.justification, piece) || how.rule != static_cast<uint8_t>(way.rule) || how.spacing() != way.spacing
        || how.pixels_per_point != way.pixels_per_point || how.grid_pitch != way.grid_pitch)
        return std::nullopt;
    entry.used = ++slot.shed_pieces_uses;
    return kept;
}

}

std::shared_ptr<CutRowTexts const> TextCache::row_texts(FontSetSlot& slot, TextLayoutInputs const& inputs, LineCut const& way, bool shed)
{
    auto const lay_out = [&](TextLayoutInputs const& piece, size_t) { return piece_row_texts(slot, piece, way); };
    if (!shed || !slot.shed_glyphs || inputs.text.size() <= TextPieces::piece_bytes)
        return TextPieces::row_texts(inputs, way, lay_out);
    TextPieces::Memo const memo {
        [&](TextLayoutInputs const& piece, bool last) { return recall_shed_piece(slot, piece, way, last); },
        [&](TextLayoutInputs const& piece, bool last, TextPieces::Kept& kept) {
            ShedPieceEntry entry { {}, last, kept.next_section, kept.next_byte, kept.next_pen, 0 };
            entry.rows.reserve(kept.rows.size());
            for (auto& row : kept.rows) {
                row = shed_apart(row);
                entry.rows.push_back(row);
            }
            // Rows that keep their glyphs (laid out without a source) are not held here.
            if (kept.rows.empty() || !kept.rows.front()->glyphs_shed)
                return;
            uint64_t const key = shed_piece_key(piece, last);
            std::lock_guard lock(slot.shed_pieces_mutex);
            entry.used = ++slot.shed_pieces_uses;
            auto [found, added] = slot.shed_pieces.try_emplace(key);
            if (!added)
                slot.shed_pieces_bytes -= std::min(slot.shed_pieces_bytes, shed_piece_bytes(found->second));
            found->second = std::move(entry);
            slot.shed_pieces_bytes += shed_piece_bytes(found->second);
            keep_shed_pieces_within_budget(slot);
        },
    };
    return TextPieces::row_texts(inputs, way, lay_out, &memo);
}

TextCache::Uncached::Uncached()
    : m_previous(std::exchange(t_uncached, true))
{
}

TextCache::Uncached::~Uncached() { t_uncached = m_previous; }

std::shared_ptr<CutRowTexts const> TextCache::piece_row_texts(FontSetSlot& slot, TextLayoutInputs const& inputs, LineCut const& way)
{
    if (t_uncached) {
        FontSet* font_set = nullptr;
        MadeJob made;
        {
            std::shared_lock lock(slot.mutex);
            font_set = slot.font_set.get();
            made = job_for(slot, inputs, way);
        }
        return cut_of(slot, layout_text(*font_set, made.job, inputs.tab_stops, inputs.justification), inputs, way, std::move(made.source));
    }
    uint64_t const key = slot.keying == TextCacheKeying::Hash ? TextCache::key(inputs) : 0;
    if (t_sharing)
        return shared_row_texts(slot, inputs, way, key, *t_sharing);
    std::shared_ptr<TextLayoutJob const> job;
    std::shared_ptr<RowSource const> source;
    FontSet* font_set = nullptr;
    {
        std::lock_guard lock(slot.mutex);
        font_set = slot.font_set.get();
        auto found = slot.text_cache.find(key);
        if (found != slot.text_cache.end() && same_inputs(found->second, inputs)) {
            TextCacheEntry& entry = found->second;
            entry.generation = slot.generation;
            entry.used = ++slot.text_cache_uses;
            if (entry.cut && cut_the_same_way(*entry.cut, way))
                return entry.cut;
            // The same text cut another way (another line spacing) is laid out again.
            job = entry.job;
        } else {
            auto made = job_for(slot, inputs, way);
            job = std::move(made.job);
            source = std::move(made.source);
            // Another text under the same key keeps its entry: this one is used once.
            if (found == slot.text_cache.end()) {
                slot.text_cache.emplace(key,
                    TextCacheEntry { job, inputs.kept_tab_stops(), static_cast<uint8_t>(inputs.justification), nullptr, slot.generation, ++slot.text_cache_uses, 0 });
            }
        }
    }

    auto cut = cut_of(slot, layout_text(*font_set, job, inputs.tab_stops, inputs.justification), inputs, way, std::move(source));
    std::lock_guard lock(slot.mutex);
    if (auto entry = slot.text_cache.find(key); entry != slot.text_cache.end() && entry->second.job == job) {
        store_cut(slot, entry->second, cut);
        keep_within_budget(slot);
    }
    return cut;
}

std::shared_ptr<CutRowTexts const> TextCache::wrapped_row_texts(FontSetSlot& slot, TextLayoutInputs const& inputs, std::span<float const> row_widths, LineCut const& way)
{
    FontSet* font_set = nullptr;
    {
        std::shared_lock lock(slot.mutex);
        font_set = slot.font_set.get();
    }
    return TextPieces::row_texts(inputs, way, [&](TextLayoutInputs const& piece, size_t rows_before) {
        auto made = job_for(slot, piece, way);
        // A piece's rows take the widths from the row it begins at.
        if (!row_widths.empty())
            made.job->row_widths = std::vector<float>(row_widths.begin() + std::ptrdiff_t(std::min(rows_before, row_widths.size() - 1)), row_widths.end());
        return std::shared_ptr<CutRowTexts const>(
            cut_of(slot, layout_text(*font_set, made.job, piece.tab_stops, piece.justification), piece, way, std::move(made.source)));
    });
}

std::shared_ptr<LaidOutText const> TextCache::lowered(std::shared_ptr<LaidOutText const> const& text, float gap)
{
    if (!(gap > 0) || !text || text->rows.empty())
        return text;
    auto moved = std::make_shared<LaidOutText>(*text);
    for (auto& row : moved->rows) {
        for (auto& glyph : row.glyphs)
            glyph.y += gap;
        for (auto& leader : row.leaders)
            leader.y += gap;
        row.rect.max_y += gap;
    }
    moved->lowered_by += gap;
    return moved;
}

std::shared_ptr<LaidOutText const> TextCache::shed_glyphs(std::shared_ptr<LaidOutText const> const& text)
{
    if (!text || !text->source() || text->glyphs_shed)
        return text;
    // The first text shed from a source made with room stands in its block.
    if (RowSourceBlock const* block = RowSourceBlock::of(*text->source())) {
        if (LaidOutText* room = block->take_room()) {
            fill_shed(*room, *text);
            auto source = text->shared_source();
            room->job.set_block_source(source);
            return std::shared_ptr<LaidOutText const>(std::move(source), room);
        }
    }
    auto shed = std::make_shared<LaidOutText>();
    fill_shed(*shed, *text);
    return shed;
}

namespace {

// The rows a source was cut into, as the last call on this thread laid them out again: the
// rows of one paragraph are asked for one after the other. Valid within one generation of
// the slot (font sets are replaced only between them).
struct LastLaidOut {
    std::weak_ptr<RowSource const> source;
    std::weak_ptr<FontSetSlot> slot;
    uint32_t generation { 0 };
    std::shared_ptr<CutRowTexts const> cut;
};

thread_local LastLaidOut t_last_laid_out;
thread_local bool t_walking = false;

}

TextCache::Walk::Walk()
    : m_outer(t_walking)
{
    t_walking = true;
}

TextCache::Walk::~Walk()
{
    t_walking = m_outer;
}

std::shared_ptr<CutRowTexts const> TextCache::source_rows(std::shared_ptr<RowSource const> const& source)
{
    if (!source)
        return nullptr;
    RowSettings const& how = source->how();
    auto const slot = how.slot.lock();
    if (!slot)
        return nullptr;
    TextLayoutJob const& job = source->job;
    TextLayoutInputs const inputs { job.text, job.sections, job.wrap_width, job.formatting_marks, how.tab_stops, static_cast<Justification>(how.justification), job.pen_start,
        &how.tab_stops, &job.sections };
    LineCut const way { static_cast<LineRule>(how.rule), how.spacing(), how.pixels_per_point, how.grid_pitch };
    // Rows shown are laid out again as shaping lays texts out: a hit marks the entry as used
    // in this frame, a miss is kept.
    if (!t_walking && job.row_widths.empty() && !t_sharing)
        return piece_row_texts(*slot, inputs, way);
    FontSet* font_set = nullptr;
    uint32_t generation = 0;
    {
        std::shared_lock lock(slot->mutex);
        font_set = slot->font_set.get();
        generation = slot->generation;
        // The rows of one text come one after the other.
        auto& last = t_last_laid_out;
        if (last.cut && last.generation == generation && last.slot.lock() == slot && last.source.lock() == source)
            return last.cut;
    }
    // Wrapped text is kept nowhere; the key is worked out outside the lock.
    bool const cached = job.row_widths.empty();
    uint64_t const key = cached && slot->keying == TextCacheKeying::Hash ? TextCache::key(inputs) : 0;
    {
        // Within a walk a hit marks nothing: a walk over every page leaves the cache as it was.
        std::shared_lock lock(slot->mutex);
        if (cached) {
            auto found = slot->text_cache.find(key);
            if (found != slot->text_cache.end() && found->second.cut && (found->second.job.get() == &source->job || same_inputs(found->second, inputs))
                && cut_the_same_way(*found->second.cut, way))
                return found->second.cut;
        }
    }
    std::shared_ptr<CutRowTexts const> cut = cut_of(*slot, layout_text(*font_set, RowSource::job_of(source), inputs.tab_stops, inputs.justification), inputs, way, source);
    t_last_laid_out = LastLaidOut { source, slot, generation, cut };
    return cut;
}

namespace {

// The characters of the job read last on this thread: a paragraph's rows come one after the
// other.
struct LastCharacters {
    std::weak_ptr<TextLayoutJob const> job;
    std::vector<TextCharacter> characters;
};

thread_local LastCharacters t_last_characters;

}

std::span<TextCharacter const> TextCache::shed_row_characters(LaidOutText const& text)
{
    if (!text.glyphs_shed || !text.job || !text.source() || text.source()->how().slot.expired())
        return {};
    auto& last = t_last_characters;
    // A job named by the weak pointer lives while the text holds it: owners compare safely.
    auto const& job = text.job.shared();
    if (last.job.owner_before(job) || job.owner_before(last.job)) {
        ParagraphBuilder::characters(*job, last.characters);
        last.job = job;
    }
    size_t const start = std::min<size_t>(text.glyph_start, last.characters.size());
    size_t const count = std::min<size_t>(text.glyph_count, last.characters.size() - start);
    return std::span<TextCharacter const>(last.characters).subspan(start, count);
}

std::shared_ptr<LaidOutText const> TextCache::row_glyphs(std::shared_ptr<LaidOutText const> const& text)
{
    if (!text || !text->glyphs_shed)
        return text;
    // A slot gone, or a text laid out otherwise than when it was shaped (the fonts changed
    // since: the document is shaped again), gives nothing to draw.
    auto const cut = source_rows(text->shared_source());
    if (!cut || text->row_index >= cut->rows.size())
        return text;
    auto laid_out = lowered(cut->rows[text->row_index], text->lowered_by);
    if (!laid_out || laid_out->rows.empty() || text->rows.empty() || !(laid_out->rows.front().rect == text->rows.front().rect))
        return text;
    return laid_out;
}

}
