/*
 * Turns names, values and child lists into markup appended to a TextSink. Appends are not checked
 * one by one: functions that can fail return the sink's status at the end, while a failing child
 * ends its list at once. write_children_and_end expects the start tag to be still open, since it
 * writes the closing " />" or ">" itself.
 */
#include "docx/core/ElementWriter.h"

#include "xml/Escape.h"

#include <cstring>

namespace quarvel::docx {

void write_attribute(TextSink& sink, std::string_view name, std::string_view value)
{
    sink.append(' ');
    sink.append(name);
    sink.append(std::string_view("=\""));
    for (;;) {
        // An empty value may hold no pointer, which memchr must not be given.
        auto const* quote = value.empty() ? nullptr : static_cast<char const*>(std::memchr(value.data(), '"', value.size()));
        if (!quote) {
            sink.append(value);
            break;
        }
        size_t stretch = static_cast<size_t>(quote - value.data());
        sink.append(value.substr(0, stretch));
        sink.append(std::string_view("&quot;"));
        // Drops the stretch and its quote: a"b writes a, then &quot;, and goes round again with b.
        value.remove_prefix(stretch + 1);
    }
    sink.append('"');
}

void write_attributes(TextSink& sink, Attributes const& attributes)
{
    for (auto const& attribute : attributes)
        write_attribute(sink, attribute.name, attribute.value);
}

stdx::ErrorOr<void> write_children(TextSink& sink, ElementList const& children)
{
    for (auto const& child : children)
        TRY(child.write(sink));
    return sink.status();
}

stdx::ErrorOr<void> write_children_and_end(TextSink& sink, std::string_view name, ElementList const& children)
{
    if (children.empty()) {
        write_empty_close(sink);
        return sink.status();
    }
    sink.append('>');
    TRY(write_children(sink, children));
    write_end(sink, name);
    return sink.status();
}

void write_escaped_text(TextSink& sink, std::string_view plain)
{
    thread_local std::string escaped;
    // The buffer outlives the call to reuse its memory, so earlier text must be cleared before
    // more is appended.
    escaped.clear();
    xml::append_escaped_text(escaped, plain);
    sink.append(escaped);
}

bool kind_always_has_end_tag(Kind kind)
{
    switch (kind) {
    case Kind::Document:
    case Kind::Body:
    case Kind::P:
    case Kind::R:
    case Kind::Sdt:
    case Kind::Tbl:
    case Kind::TblGridChange:
    case Kind::WpsWsp:
    case Kind::WpInline:
    case Kind::PicPic:
    case Kind::ATheme:
    case Kind::AThemeElements:
    case Kind::AFontScheme:
    case Kind::AMajorFont:
    case Kind::AMinorFont:
        return true;
    default:
        return false;
    }
}

}
