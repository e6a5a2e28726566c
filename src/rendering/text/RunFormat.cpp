#include "rendering/text/RunFormat.h"

#include <array>
#include <bit>
#include <cstring>
#include <utility>

namespace quarvel::rendering {

namespace {

uint64_t mixed(uint64_t state, uint64_t value)
{
    return std::rotl((state ^ value) * 0x9e3779b97f4a7c15ull, 31);
}

uint64_t bits_of(float value)
{
    return std::bit_cast<uint32_t>(value);
}

uint64_t stroke_bits(Stroke const& stroke)
{
    return bits_of(stroke.width) | uint64_t(stroke.color.r) << 32 | uint64_t(stroke.color.g) << 40 | uint64_t(stroke.color.b) << 48 | uint64_t(stroke.color.a) << 56;
}

uint64_t color_bits(stdx::Color color)
{
    return uint64_t(color.r) | uint64_t(color.g) << 8 | uint64_t(color.b) << 16 | uint64_t(color.a) << 24;
}

// Equal formats give equal values (floats by their bits: -0 and +0, which compare equal,
// only land in different slots).
uint64_t format_hash(RunFormat const& format)
{
    uint64_t h = format.font_family.hash();
    h = mixed(h, bits_of(format.font_size) | bits_of(format.line_height.value_or(0)) << 32);
    h = mixed(h, stroke_bits(format.underline));
    h = mixed(h, stroke_bits(format.double_underline));
    h = mixed(h, stroke_bits(format.strikethrough));
    h = mixed(h, stroke_bits(format.double_strikethrough));
    h = mixed(h, color_bits(format.color) | color_bits(format.background) << 32);
    h = mixed(h, uint64_t(format.italic) | uint64_t(format.bold) << 1 | uint64_t(format.small_caps) << 2 | uint64_t(format.page_field) << 3
        | uint64_t(format.kerning) << 4 | uint64_t(format.continues_character) << 5 | uint64_t(format.line_from_text) << 6
        | uint64_t(format.line_height.has_value()) << 7 | uint64_t(format.vertical_align) << 8 | uint64_t(format.glyph_kind) << 16
        | uint64_t(format.label_alignment) << 24 | uint64_t(format.no_position) << 32);
    h = mixed(h, bits_of(format.object_width) | bits_of(format.object_height) << 32);
    return h ^ (h >> 29);
}

std::shared_ptr<RunFormat const> const& default_format()
{
    static std::shared_ptr<RunFormat const> const plain = std::make_shared<RunFormat const>();
    return plain;
}

}

SharedRunFormat::SharedRunFormat()
    : m_format(default_format())
{
}

SharedRunFormat::SharedRunFormat(RunFormat format)
    : m_format(std::make_shared<RunFormat const>(std::move(format)))
{
}

RunFormat& SharedRunFormat::edit()
{
    auto own = std::make_shared<RunFormat>(*m_format);
    RunFormat& format = *own;
    m_format = std::move(own);
    return format;
}

SharedRunFormat SharedRunFormat::shared(RunFormat const& format)
{
    // A document has tens to hundreds of formats. Each format has two slots; a new one takes
    // the first, and what stood there moves to the second.
    constexpr size_t slots = 1024;
    thread_local std::array<std::shared_ptr<RunFormat const>, slots> recent;
    uint64_t const hash = format_hash(format);
    auto& first = recent[hash % slots];
    if (first && *first == format)
        return SharedRunFormat(first);
    auto& second = recent[(hash >> 32) % slots];
    if (second && *second == format)
        return SharedRunFormat(second);
    if (&second != &first)
        second = std::move(first);
    first = std::make_shared<RunFormat const>(format);
    return SharedRunFormat(first);
}

}
