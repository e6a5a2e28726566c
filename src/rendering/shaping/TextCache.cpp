#include "rendering/shaping/TextCache.h"

#include "rendering/text/TextLayout.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace quarvel::rendering {

namespace {

// A multiply-rotate hash over 64-bit words with a final avalanche.
class KeyHasher {
public:
    void word(uint64_t value)
    {
        m_state = std::rotl((m_state ^ value) * 0x9e3779b97f4a7c15ull, 29);
        m_state *= 0xbf58476d1ce4e5b9ull;
    }

    void number(float value)
    {
        if (value == 0.0f)
            value = 0.0f;
        word(std::isnan(value) ? 0x7fc00000u : std::bit_cast<uint32_t>(value));
    }

    void color(stdx::Color color) { word(uint64_t(color.r) | uint64_t(color.g) << 8 | uint64_t(color.b) << 16 | uint64_t(color.a) << 24); }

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
        return h;
    }

private:
    uint64_t m_state { 0x243f6a8885a308d3ull };
};

void hash_stroke(KeyHasher& hasher, Stroke const& stroke)
{
    hasher.number(stroke.width);
    hasher.color(stroke.color);
}

void hash_format(KeyHasher& hasher, RunFormat const& format)
{
    hasher.word(static_cast<uint64_t>(format.font_family.tag()));
    hasher.bytes(format.font_family.name());
    hasher.number(format.font_size);
    hasher.word(format.line_height.has_value());
    hasher.number(format.line_height.value_or(0));
    hash_stroke(hasher, format.underline);
    hash_stroke(hasher, format.double_underline);
    hash_stroke(hasher, format.strikethrough);
    hash_stroke(hasher, format.double_strikethrough);
    hasher.color(format.color);
    hasher.color(format.background);
    hasher.word(uint64_t(format.italic) | uint64_t(format.bold) << 8 | uint64_t(format.small_caps) << 16 | uint64_t(format.page_field) << 24
        | uint64_t(format.vertical_align) << 32 | uint64_t(format.glyph_kind) << 40);
}

bool same_inputs(TextCacheEntry const& entry, TextLayoutInputs const& inputs)
{
    TextLayoutJob const& job = *entry.text->job;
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
    hasher.word(inputs.sections.size());
    for (auto const& section : inputs.sections) {
        hash_format(hasher, section.format);
        hasher.word(section.byte_start);
        hasher.word(section.byte_end);
        hasher.number(section.leading_space);
    }
    hasher.number(inputs.wrap_width);
    hasher.word(inputs.formatting_marks);
    hasher.word(inputs.tab_stops.size());
    for (float stop : inputs.tab_stops)
        hasher.number(stop);
    hasher.word(static_cast<uint64_t>(inputs.justification));
    return hasher.finish();
}

std::shared_ptr<LaidOutText const> TextCache::laid_out(FontSetSlot& slot, TextLayoutInputs const& inputs)
{
    uint64_t const key = slot.keying == TextCacheKeying::Hash ? TextCache::key(inputs) : 0;
    std::lock_guard lock(slot.mutex);
    auto found = slot.text_cache.find(key);
    if (found != slot.text_cache.end() && same_inputs(found->second, inputs)) {
        found->second.generation = slot.generation;
        return found->second.text;
    }

    auto job = std::make_shared<TextLayoutJob>();
    job->text = inputs.text;
    job->sections.assign(inputs.sections.begin(), inputs.sections.end());
    job->wrap_width = inputs.wrap_width;
    job->formatting_marks = inputs.formatting_marks;
    auto text = std::make_shared<LaidOutText const>(layout_text(*slot.font_set, std::move(job), inputs.tab_stops, inputs.justification));
    // Another text under the same key keeps its entry: the new one is used once.
    if (found == slot.text_cache.end()) {
        slot.text_cache.emplace(key,
            TextCacheEntry { text, slot.generation, std::vector<float>(inputs.tab_stops.begin(), inputs.tab_stops.end()), static_cast<uint8_t>(inputs.justification) });
    }
    return text;
}

}
