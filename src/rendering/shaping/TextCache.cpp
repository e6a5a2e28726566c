#include "rendering/shaping/TextCache.h"

#include "rendering/text/TextLayout.h"
#include "rendering/typesetting/LayoutNode.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <future>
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
        | uint64_t(format.kerning) << 60 | uint64_t(format.line_from_text) << 61);
    if (format.glyph_kind == static_cast<uint8_t>(GlyphKind::InlineObject))
        hasher.numbers(format.object_width, format.object_height);
}

bool same_inputs(TextCacheEntry const& entry, TextLayoutInputs const& inputs)
{
    TextLayoutJob const& job = *entry.job;
    return job.text == inputs.text && std::equal(job.sections.begin(), job.sections.end(), inputs.sections.begin(), inputs.sections.end())
        && job.wrap_width == inputs.wrap_width && job.formatting_marks == inputs.formatting_marks
        && std::equal(entry.tab_stops.begin(), entry.tab_stops.end(), inputs.tab_stops.begin(), inputs.tab_stops.end())
        && entry.justification == static_cast<uint8_t>(inputs.justification);
}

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
    hasher.numbers(inputs.wrap_width, 0);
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

std::shared_ptr<TextLayoutJob> job_for(TextLayoutInputs const& inputs)
{
    auto job = std::make_shared<TextLayoutJob>();
    job->text = inputs.text;
    job->sections.assign(inputs.sections.begin(), inputs.sections.end());
    job->wrap_width = inputs.wrap_width;
    job->formatting_marks = inputs.formatting_marks;
    return job;
}

std::shared_ptr<CutRowTexts> cut_of(LaidOutText&& text, LineCut const& way)
{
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

// The sharing this thread's requests go through, while it shapes with others.
thread_local TextCache::Sharing* t_sharing = nullptr;

bool same_line_cut(LineCut const& first, LineCut const& second)
{
    return first.rule == second.rule && first.spacing == second.spacing && first.pixels_per_point == second.pixels_per_point && first.grid_pitch == second.grid_pitch;
}

}

struct TextCache::Sharing::Pending {
    // The job, tab stops and justification of the text being laid out.
    TextCacheEntry inputs;
    LineCut way;
    std::shared_future<std::shared_ptr<CutRowTexts const>> rows;
};

TextCache::Sharing::Sharing() = default;
TextCache::Sharing::~Sharing() = default;

TextCache::Sharing::Joined::Joined(Sharing& sharing)
    : m_previous(std::exchange(t_sharing, &sharing))
{
}

TextCache::Sharing::Joined::~Joined()
{
    t_sharing = m_previous;
}

std::shared_ptr<CutRowTexts const> TextCache::row_texts(FontSetSlot& slot, TextLayoutInputs const& inputs, LineCut const& way)
{
    uint64_t const key = slot.keying == TextCacheKeying::Hash ? TextCache::key(inputs) : 0;
    std::shared_ptr<TextLayoutJob const> job;
    FontSet* font_set = nullptr;
    {
        std::lock_guard lock(slot.mutex);
        font_set = slot.font_set.get();
        auto found = slot.text_cache.find(key);
        if (found != slot.text_cache.end() && same_inputs(found->second, inputs)) {
            TextCacheEntry& entry = found->second;
            entry.generation = slot.generation;
            if (entry.cut && cut_the_same_way(*entry.cut, way))
                return entry.cut;
            // The same text cut another way (another line spacing) is laid out again.
            job = entry.job;
        } else {
            job = job_for(inputs);
            // Another text under the same key keeps its entry: this one is used once.
            if (found == slot.text_cache.end()) {
                slot.text_cache.emplace(key,
                    TextCacheEntry { job, std::vector<TabStop>(inputs.tab_stops.begin(), inputs.tab_stops.end()), static_cast<uint8_t>(inputs.justification), nullptr, slot.generation });
            }
        }
    }

    // Among threads that shape together, the first to ask for a text lays it out and the
    // others wait for its rows. Another text under the same key, or the same cut another
    // way, is laid out on its own.
    std::optional<std::promise<std::shared_ptr<CutRowTexts const>>> promised;
    if (Sharing* sharing = t_sharing) {
        std::unique_lock lock(sharing->m_mutex);
        auto [pending, first] = sharing->m_pending.try_emplace(key);
        if (first) {
            promised.emplace();
            pending->second = std::make_shared<Sharing::Pending>(Sharing::Pending {
                TextCacheEntry { job, std::vector<TabStop>(inputs.tab_stops.begin(), inputs.tab_stops.end()), static_cast<uint8_t>(inputs.justification), nullptr, 0 },
                way, promised->get_future().share() });
        } else if (same_inputs(pending->second->inputs, inputs) && same_line_cut(pending->second->way, way)) {
            auto rows = pending->second->rows;
            lock.unlock();
            return rows.get();
        }
    }

    std::shared_ptr<CutRowTexts const> cut;
    try {
        cut = cut_of(layout_text(*font_set, job, inputs.tab_stops, inputs.justification), way);
    } catch (...) {
        if (promised)
            promised->set_exception(std::current_exception());
        throw;
    }
    if (promised)
        promised->set_value(cut);
    std::lock_guard lock(slot.mutex);
    if (auto entry = slot.text_cache.find(key); entry != slot.text_cache.end() && entry->second.job == job)
        entry->second.cut = cut;
    return cut;
}

std::shared_ptr<CutRowTexts const> TextCache::wrapped_row_texts(FontSetSlot& slot, TextLayoutInputs const& inputs, std::span<float const> row_widths, LineCut const& way)
{
    auto job = job_for(inputs);
    job->row_widths.assign(row_widths.begin(), row_widths.end());
    FontSet* font_set = nullptr;
    {
        std::lock_guard lock(slot.mutex);
        font_set = slot.font_set.get();
    }
    return cut_of(layout_text(*font_set, job, inputs.tab_stops, inputs.justification), way);
}

}
