#include "docx/core/KeptAttributes.h"

#include "docx/core/ElementReader.h"
#include "docx/core/SimpleTypes.h"
#include "docx/core/TextSink.h"
#include "xml/AttributeIterator.h"

#include <algorithm>
#include <cstring>

namespace quarvel::docx {

namespace {

// ` name="value"` at `out`, a double quote in the value as &quot;; the end.
char* put_attribute(char* out, std::string_view name, std::string_view value)
{
    *out++ = ' ';
    std::memcpy(out, name.data(), name.size());
    out += name.size();
    *out++ = '=';
    *out++ = '"';
    for (size_t start = 0;;) {
        size_t quote = value.find('"', start);
        size_t end = quote == std::string_view::npos ? value.size() : quote;
        // An empty value's view may hold no pointer, which memcpy may not be given.
        if (end > start)
            std::memcpy(out, value.data() + start, end - start);
        out += end - start;
        if (quote == std::string_view::npos)
            break;
        std::memcpy(out, "&quot;", 6);
        out += 6;
        start = quote + 1;
    }
    *out++ = '"';
    return out;
}

size_t written_size(std::string_view name, std::string_view value)
{
    return name.size() + value.size() + 4 + 5 * static_cast<size_t>(std::count(value.begin(), value.end(), '"'));
}

// Where a gatherer spells out what it keeps apart: one walk at a time on a thread, and kept
// between walks so that it is allocated once.
std::string& spelt_buffer()
{
    thread_local std::string spelt;
    return spelt;
}

}

KeptAttributes KeptAttributes::read_all(StartTag const& tag, ElementReader& reader)
{
    if (tag.raw_attributes.empty())
        return {};
    Gatherer kept(tag.raw_attributes);
    reader.for_each_attribute(tag, [&](xml::RawAttribute const& attribute) { kept.keep(attribute); });
    return kept.finish(reader.kept_texts());
}

void KeptAttributes::Gatherer::keep_apart(xml::RawAttribute const& attribute)
{
    std::string& spelt = spelt_buffer();
    if (!m_apart) {
        m_apart = true;
        spelt.reserve(2 * m_raw.size());
        spelt.assign(m_begin, m_end);
    }
    size_t at = spelt.size();
    spelt.resize(at + written_size(attribute.name, attribute.value));
    put_attribute(spelt.data() + at, attribute.name, attribute.value);
}

KeptAttributes KeptAttributes::Gatherer::finish_kept(SharedTexts& shared)
{
    // Stored at its size once the walk is over, since taking an attribute into its field may
    // allocate from the arena in between.
    KeptAttributes kept;
    if (m_apart)
        kept.m_text = shared.text_of(spelt_buffer());
    else if (m_begin)
        kept.m_text = shared.text_of(std::string_view(m_begin, static_cast<size_t>(m_end - m_begin)));
    return kept;
}

void KeptAttributes::append(std::string_view name, std::string_view stored_value)
{
    std::string_view old = m_text.view();
    m_text = Text::build(old.size() + written_size(name, stored_value), [&](char* start) {
        // An empty view may hold no pointer, which memcpy must not be given.
        if (!old.empty())
            std::memcpy(start, old.data(), old.size());
        return static_cast<size_t>(put_attribute(start + old.size(), name, stored_value) - start);
    });
}

// Where one attribute stands in the text: from its blank to the end of its closing quote.
struct AttributeSpan {
    size_t begin { 0 };
    size_t end { 0 };
    std::string_view value;
};

static std::optional<AttributeSpan> find_span(std::string_view text, std::string_view name)
{
    xml::AttributeIterator it(text);
    xml::RawAttribute attribute;
    while (it.next(attribute)) {
        if (attribute.name != name)
            continue;
        // The text is ours: one blank before each name and the value right after its quote.
        size_t begin = static_cast<size_t>(attribute.name.data() - text.data()) - 1;
        size_t end = static_cast<size_t>(attribute.value.data() - text.data()) + attribute.value.size() + 1;
        return AttributeSpan { begin, end, attribute.value };
    }
    return std::nullopt;
}

std::optional<std::string_view> KeptAttributes::find(std::string_view name) const
{
    if (m_text.empty())
        return std::nullopt;
    auto span = find_span(m_text.view(), name);
    if (!span)
        return std::nullopt;
    return span->value;
}

std::optional<int64_t> KeptAttributes::find_decimal(std::string_view name) const
{
    auto text = find(name);
    if (!text)
        return std::nullopt;
    auto number = DecimalNumber::from_str(*text);
    if (number.is_error())
        return std::nullopt;
    return *number;
}

void KeptAttributes::set(std::string_view name, std::string_view stored_value)
{
    std::string_view old = m_text.view();
    auto span = find_span(old, name);
    if (!span) {
        append(name, stored_value);
        return;
    }
    m_text = Text::build(old.size() + written_size(name, stored_value), [&](char* start) {
        std::memcpy(start, old.data(), span->begin);
        char* out = put_attribute(start + span->begin, name, stored_value);
        std::memcpy(out, old.data() + span->end, old.size() - span->end);
        return static_cast<size_t>(out - start) + old.size() - span->end;
    });
}

bool KeptAttributes::remove(std::string_view name)
{
    std::string_view old = m_text.view();
    auto span = find_span(old, name);
    if (!span)
        return false;
    m_text = Text::build(old.size(), [&](char* start) {
        std::memcpy(start, old.data(), span->begin);
        std::memcpy(start + span->begin, old.data() + span->end, old.size() - span->end);
        return old.size() - (span->end - span->begin);
    });
    return true;
}

Attributes KeptAttributes::list() const
{
    Attributes result;
    xml::AttributeIterator it(m_text.view());
    xml::RawAttribute attribute;
    while (it.next(attribute))
        result.push_back(Attribute { std::string(attribute.name), std::string(attribute.value) });
    return result;
}

KeptAttributes KeptAttributes::from(Attributes const& attributes)
{
    KeptAttributes kept;
    for (auto const& attribute : attributes)
        kept.append(attribute.name, attribute.value);
    return kept;
}

void KeptAttributes::write(TextSink& sink) const
{
    sink.append(m_text.view());
}

}
