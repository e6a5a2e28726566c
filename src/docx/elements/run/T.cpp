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
    write_start(sink, "w:t");
    if (space)
        write_attribute(sink, "xml:space", *space);
    else if (!text.empty() && (is_white_space(text.front()) || is_white_space(text.back())))
        write_attribute(sink, "xml:space", "preserve");
    attributes.write(sink);
    if (text.empty()) {
        write_empty_close(sink);
        return sink.status();
    }
    sink.append('>');
    write_escaped_text(sink, text);
    write_end(sink, "w:t");
    return sink.status();
}

}
