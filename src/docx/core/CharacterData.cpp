#include "docx/core/CharacterData.h"

#include "docx/core/ElementReader.h"
#include "xml/Escape.h"

namespace quarvel::docx {

void read_character_data(StartTag const& tag, ElementReader& reader, std::string_view own_name, std::string& text)
{
    reader.read_content(
        tag, own_name, [&](StartTag const& nested) { reader.skip(nested); },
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

bool needs_preserved_space(std::string_view escaped)
{
    return !escaped.empty() && (is_white_space(escaped.front()) || is_white_space(escaped.back()));
}

}
