#include "docx/elements/run/T.h"

#include "docx/core/CharacterData.h"
#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"
#include "xml/Escape.h"

#include <optional>
#include <string>
#include <utility>

namespace quarvel::docx {

struct TextSpace::Apart {
    TextSpace space;
    KeptAttributes attributes;
};

TextSpace const& TextSpace::apart_space() const
{
    return apart_of(m_bits)->space;
}

TextSpace& TextSpace::apart_space()
{
    return apart_of(m_bits)->space;
}

uintptr_t TextSpace::copy_apart(uintptr_t bits)
{
    return reinterpret_cast<uintptr_t>(arena_new<Apart>(*apart_of(bits))) | (bits & (apart_bit | mark_bit));
}

void TextSpace::free_apart(uintptr_t bits) noexcept
{
    arena_delete(apart_of(bits));
}

KeptAttributes const& TextSpace::attributes() const
{
    static KeptAttributes const none;
    return is_apart() ? apart_of(m_bits)->attributes : none;
}

KeptAttributes* TextSpace::kept_attributes()
{
    return is_apart() ? &apart_of(m_bits)->attributes : nullptr;
}

void TextSpace::set_attributes(KeptAttributes attributes)
{
    uintptr_t const mark = m_bits & mark_bit;
    if (is_apart()) {
        Apart* apart = apart_of(m_bits);
        if (!attributes.empty()) {
            apart->attributes = std::move(attributes);
            return;
        }
        // None left: xml:space goes back into the word.
        m_bits = std::exchange(apart->space.m_bits, absent) | mark;
        arena_delete(apart);
        return;
    }
    if (attributes.empty())
        return;
    auto* apart = arena_new<Apart>();
    apart->space.m_bits = m_bits & ~mark_bit;
    apart->attributes = std::move(attributes);
    m_bits = reinterpret_cast<uintptr_t>(apart) | apart_bit | mark;
}

namespace {

// The attributes of a text's start tag as the typed field takes them.
struct TextAttributesAsRead {
    TextSpace space;
    KeptAttributes attributes;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("xml:space", self.space);
    }
};

}

T T::read_attributes(StartTag const& tag, ElementReader& reader)
{
    T record;
    if (tag.raw_attributes.empty())
        return record;
    TextAttributesAsRead read;
    read_fields(tag, reader, read);
    record.space = std::move(read.space);
    if (!read.attributes.empty()) [[unlikely]]
        record.space.set_attributes(std::move(read.attributes));
    return record;
}

T T::from_text(std::string_view text)
{
    T record;
    record.text = Text(text);
    return record;
}

void T::read(StartTag const& tag, ElementReader& reader)
{
    // The tag's own name (its kind's): its end tag is then known without a compare.
    read_character_data(tag, reader, tag.name, text);
}

namespace {

// Texts longer than this are escaped and written a piece at a time: a paragraph's run may
// hold tens of megabytes, which are not copied whole.
constexpr size_t piece_bytes = size_t(1) << 16;

// The first and the last byte of `plain` escaped, found from its ends a piece at a time;
// nothing when it escapes to nothing.
std::optional<std::pair<char, char>> escaped_ends(std::string_view plain, std::string& scratch)
{
    std::optional<char> first;
    for (size_t start = 0; start < plain.size() && !first;) {
        size_t const end = xml::escape_cut(plain, start + piece_bytes);
        scratch.clear();
        xml::append_escaped_text(scratch, plain.substr(start, end - start));
        if (!scratch.empty())
            first = scratch.front();
        start = end;
    }
    if (!first)
        return std::nullopt;
    for (size_t end = plain.size(); end > 0;) {
        size_t const start = end > piece_bytes ? xml::escape_cut(plain, end - piece_bytes) : 0;
        scratch.clear();
        xml::append_escaped_text(scratch, plain.substr(start, end - start));
        if (!scratch.empty())
            return std::pair { *first, scratch.back() };
        end = start;
    }
    return std::nullopt;
}

stdx::ErrorOr<void> write_long(T const& record, TextSink& sink)
{
    std::string_view const plain = record.text.view();
    std::string escaped;
    escaped.reserve(6 * piece_bytes);
    auto const ends = escaped_ends(plain, escaped);
    write_start(sink, "w:t");
    if (record.space.present())
        record.space.write(sink, "xml:space");
    else if (ends && needs_preserved_space(std::string { ends->first, ends->second }))
        write_attribute(sink, "xml:space", "preserve");
    record.attributes().write(sink);
    if (!ends) {
        write_empty_close(sink);
        return sink.status();
    }
    sink.append('>');
    for (size_t start = 0; start < plain.size();) {
        size_t const end = xml::escape_cut(plain, start + piece_bytes);
        escaped.clear();
        xml::append_escaped_text(escaped, plain.substr(start, end - start));
        sink.append(escaped);
        start = end;
    }
    write_end(sink, "w:t");
    return sink.status();
}

}

stdx::ErrorOr<void> T::write(TextSink& sink) const
{
    if (text.size() > piece_bytes)
        return write_long(*this, sink);
    // The ends are judged on the text as written: a character XML cannot hold is dropped and
    // may uncover a blank.
    thread_local std::string escaped;
    escaped.clear();
    xml::append_escaped_text(escaped, text);
    write_start(sink, "w:t");
    if (space.present())
        space.write(sink, "xml:space");
    else if (needs_preserved_space(escaped))
        write_attribute(sink, "xml:space", "preserve");
    attributes().write(sink);
    if (escaped.empty()) {
        write_empty_close(sink);
        return sink.status();
    }
    sink.append('>');
    sink.append(escaped);
    write_end(sink, "w:t");
    return sink.status();
}

}
