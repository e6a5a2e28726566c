#include "docx/elements/run/T.h"

#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"
#include "xml/Escape.h"

namespace quarvel::docx {

T T::from_text(std::string text)
{
    T record;
    record.text = std::move(text);
    return record;
}

T T::read_attributes(StartTag const& tag, ElementReader& reader)
{
    T record;
    reader.for_each_attribute(tag, [&](xml::RawAttribute const& attribute) {
        if (attribute.name == "xml:space" && !record.space)
            record.space.emplace(attribute.value);
        else
            record.attributes.append(attribute.name, attribute.value);
    });
    return record;
}

static void append_unescaped(std::string& text, std::string_view raw)
{
    if (raw.find('&') == std::string_view::npos)
        text.append(raw);
    else
        text.append(xml::unescape(raw));
}

void T::read(StartTag const& tag, ElementReader& reader)
{
    reader.read_content(
        tag, "w:t", [&](StartTag const& nested) { reader.skip(nested); },
        [&](xml::Event const& event) {
            if (event.kind == xml::EventKind::Text) {
                append_unescaped(text, event.data);
            } else if (event.kind == xml::EventKind::CData) {
                constexpr size_t open = 9;  // "<![CDATA["
                constexpr size_t close = 3; // "]]>"
                if (event.data.size() >= open + close)
                    text.append(event.data.substr(open, event.data.size() - open - close));
            }
        });
}

static bool is_white_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

stdx::ErrorOr<void> T::write(TextSink& sink) const
{
    // The ends are judged on the text as written: a character XML cannot hold is dropped and
    // may uncover a blank.
    thread_local std::string escaped;
    escaped.clear();
    xml::append_escaped_text(escaped, text);
    write_start(sink, "w:t");
    if (space)
        write_attribute(sink, "xml:space", *space);
    else if (!escaped.empty() && (is_white_space(escaped.front()) || is_white_space(escaped.back())))
        write_attribute(sink, "xml:space", "preserve");
    attributes.write(sink);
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
