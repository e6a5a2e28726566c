#include "rendering/typesetting/PackedLayout.h"

#include <cassert>
#include <cstring>

namespace quarvel::rendering {

namespace {

// What a glyph shares with the one before it, as the bits of its first byte.
constexpr uint8_t same_format = 1;
constexpr uint8_t same_rows = 2;

class Writer {
public:
    std::vector<uint8_t> bytes;

    void byte(uint8_t value) { bytes.push_back(value); }
    void number(uint64_t value)
    {
        while (value >= 0x80) {
            bytes.push_back(uint8_t(value | 0x80));
            value >>= 7;
        }
        bytes.push_back(uint8_t(value));
    }
    template<typename T>
    void raw(T const& value)
    {
        auto const at = bytes.size();
        bytes.resize(at + sizeof value);
        std::memcpy(bytes.data() + at, &value, sizeof value);
    }
    void rect(Rect const& r)
    {
        raw(r.min_x);
        raw(r.min_y);
        raw(r.max_x);
        raw(r.max_y);
    }
};

class Reader {
public:
    explicit Reader(std::vector<uint8_t> const& bytes)
        : m_at(bytes.data())
        , m_end(bytes.data() + bytes.size())
    {
    }

    uint8_t byte()
    {
        assert(m_at < m_end);
        return *m_at++;
    }
    uint64_t number()
    {
        uint64_t value = 0;
        for (int shift = 0;; shift += 7) {
            uint8_t const b = byte();
            value |= uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80))
                return value;
        }
    }
    template<typename T>
    T raw()
    {
        T value;
        assert(m_end - m_at >= std::ptrdiff_t(sizeof value));
        std::memcpy(&value, m_at, sizeof value);
        m_at += sizeof value;
        return value;
    }
    Rect rect()
    {
        Rect r;
        r.min_x = raw<float>();
        r.min_y = raw<float>();
        r.max_x = raw<float>();
        r.max_y = raw<float>();
        return r;
    }
    bool at_end() const { return m_at == m_end; }

private:
    uint8_t const* m_at;
    uint8_t const* m_end;
};

uint8_t glyph_flags(LayoutGlyph const& g)
{
    return uint8_t((g.underline ? 1 : 0) | (g.double_underline ? 2 : 0) | (g.strikethrough ? 4 : 0) | (g.double_strikethrough ? 8 : 0) | (g.continues_character ? 16 : 0) | (g.no_position ? 32 : 0));
}

bool same_glyph_format(LayoutGlyph const& a, LayoutGlyph const& b)
{
    return a.color == b.color && a.kind == b.kind && a.vertical_align == b.vertical_align && a.style == b.style && glyph_flags(a) == glyph_flags(b);
}

void write_glyphs(Writer& out, std::vector<LayoutGlyph> const& glyphs)
{
    out.number(glyphs.size());
    LayoutGlyph const* previous = nullptr;
    for (auto const& glyph : glyphs) {
        uint8_t bits = 0;
        if (previous && same_glyph_format(glyph, *previous))
            bits |= same_format;
        if (previous && std::memcmp(&glyph.rect.min_y, &previous->rect.min_y, sizeof(float)) == 0
            && std::memcmp(&glyph.rect.max_y, &previous->rect.max_y, sizeof(float)) == 0)
            bits |= same_rows;
        out.byte(bits);
        if (!(bits & same_format)) {
            out.raw(glyph.color);
            out.byte(glyph.kind);
            out.byte(glyph.vertical_align);
            out.byte(glyph.style);
            out.byte(glyph_flags(glyph));
        }
        out.number(glyph.code_point);
        out.raw(glyph.rect.min_x);
        out.raw(glyph.rect.max_x);
        if (!(bits & same_rows)) {
            out.raw(glyph.rect.min_y);
            out.raw(glyph.rect.max_y);
        }
        previous = &glyph;
    }
}

void read_glyphs(Reader& in, std::vector<LayoutGlyph>& glyphs)
{
    glyphs.resize(in.number());
    for (size_t i = 0; i < glyphs.size(); ++i) {
        auto& glyph = glyphs[i];
        uint8_t const bits = in.byte();
        if (bits & same_format) {
            auto const& previous = glyphs[i - 1];
            glyph = previous;
        } else {
            glyph.color = in.raw<uint32_t>();
            glyph.kind = in.byte();
            glyph.vertical_align = in.byte();
            glyph.style = in.byte();
            uint8_t const flags = in.byte();
            glyph.underline = flags & 1;
            glyph.double_underline = flags & 2;
            glyph.strikethrough = flags & 4;
            glyph.double_strikethrough = flags & 8;
            glyph.continues_character = flags & 16;
            glyph.no_position = flags & 32;
        }
        glyph.code_point = uint32_t(in.number());
        glyph.rect.min_x = in.raw<float>();
        glyph.rect.max_x = in.raw<float>();
        if (bits & same_rows) {
            glyph.rect.min_y = glyphs[i - 1].rect.min_y;
            glyph.rect.max_y = glyphs[i - 1].rect.max_y;
        } else {
            glyph.rect.min_y = in.raw<float>();
            glyph.rect.max_y = in.raw<float>();
        }
    }
}

void write_blocks(Writer& out, std::vector<LayoutBlock> const& blocks);

void write_block(Writer& out, LayoutBlock const& block)
{
    out.byte(uint8_t(block.kind));
    out.byte(uint8_t((block.is_split ? 1 : 0) | (block.repeated ? 2 : 0) | (block.comment_id ? 4 : 0)));
    out.rect(block.rect);
    out.number(block.block_id);
    out.raw(block.text_bottom);
    out.number(block.section_index);
    if (block.comment_id)
        out.raw(*block.comment_id);
    write_blocks(out, block.children);
    write_glyphs(out, block.glyphs);
    out.number(block.source.size());
    out.bytes.insert(out.bytes.end(), block.source.begin(), block.source.end());
}

void write_blocks(Writer& out, std::vector<LayoutBlock> const& blocks)
{
    out.number(blocks.size());
    for (auto const& block : blocks)
        write_block(out, block);
}

void read_blocks(Reader& in, std::vector<LayoutBlock>& blocks);

void read_block(Reader& in, LayoutBlock& block)
{
    block.kind = LayoutBlockKind(in.byte());
    uint8_t const flags = in.byte();
    block.is_split = flags & 1;
    block.repeated = flags & 2;
    block.rect = in.rect();
    block.block_id = docx::BlockId(in.number());
    block.text_bottom = in.raw<float>();
    block.section_index = uint32_t(in.number());
    if (flags & 4)
        block.comment_id = in.raw<int64_t>();
    read_blocks(in, block.children);
    read_glyphs(in, block.glyphs);
    block.source.resize(in.number());
    for (auto& c : block.source)
        c = char(in.byte());
}

void read_blocks(Reader& in, std::vector<LayoutBlock>& blocks)
{
    blocks.resize(in.number());
    for (auto& block : blocks)
        read_block(in, block);
}

}

std::optional<PackedLayout> PackedLayout::pack(PageLayout const& page)
{
    if (!page.footnotes.empty() || !page.endnotes.empty() || !page.header.empty() || !page.footer.empty())
        return std::nullopt;
    Writer out;
    out.rect(page.header_rect);
    out.rect(page.footer_rect);
    out.rect(page.page_rect);
    out.number(page.section_index);
    out.byte(page.section_first ? 1 : 0);
    write_blocks(out, page.body);
    PackedLayout packed;
    out.bytes.shrink_to_fit();
    packed.m_bytes = std::move(out.bytes);
    return packed;
}

PageLayout PackedLayout::unpack() const
{
    Reader in(m_bytes);
    PageLayout page;
    page.header_rect = in.rect();
    page.footer_rect = in.rect();
    page.page_rect = in.rect();
    page.section_index = in.number();
    page.section_first = in.byte() != 0;
    read_blocks(in, page.body);
    assert(in.at_end());
    return page;
}

}
