#include "docx/elements/fields/PlainText.h"

#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"
#include "docx/elements/table/AttributeList.h"
#include "xml/Escape.h"

namespace quarvel::docx {

void PlainText::read_start(StartTag const& tag, ElementReader& reader)
{
    attributes = reader.read_all_attributes(tag);
}

void PlainText::read_text(StartTag const& tag, ElementReader& reader, std::string_view name)
{
    reader.read_content(
        tag, name, [&](StartTag const& nested) { reader.skip(nested); },
        [&](xml::Event const& event) {
            if (event.kind == xml::EventKind::Text) {
                if (event.data.find('&') == std::string_view::npos)
                    text.append(event.data);
                else
                    text.append(xml::unescape(event.data));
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

stdx::ErrorOr<void> PlainText::write_text(TextSink& sink, std::string_view name) const
{
    // Escaped first, so that a character XML cannot hold at either end does not hide a blank.
    std::string escaped;
    xml::append_escaped_text(escaped, text);
    write_start(sink, name);
    bool needs_space = !escaped.empty() && (is_white_space(escaped.front()) || is_white_space(escaped.back()));
    if (needs_space && !find_attribute(attributes, "xml:space"))
        write_attribute(sink, "xml:space", "preserve");
    write_attributes(sink, attributes);
    if (escaped.empty() && children.empty()) {
        write_empty_close(sink);
        return sink.status();
    }
    sink.append('>');
    sink.append(escaped);
    for (auto const& child : children)
        TRY(child.write(sink));
    write_end(sink, name);
    return sink.status();
}

}
