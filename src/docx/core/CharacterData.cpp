#include "docx/core/CharacterData.h"

#include "docx/core/ElementReader.h"
#include "xml/Escape.h"

namespace quarvel::docx {

void read_character_data(StartTag const& tag, ElementReader& reader, std::string_view own_name, Text& result)
{
    // Most texts are one piece without references: kept straight from the part's bytes.
    // Anything more is joined in a buffer first.
    thread_local std::string joined;
    std::string_view single;
    bool is_joined = false;
    auto join = [&](std::string_view piece, bool unescape) {
        if (!is_joined) {
            joined.assign(single);
            is_joined = true;
        }
        if (unescape)
            joined.append(xml::unescape(piece));
        else
            joined.append(piece);
    };
    reader.read_content(
        tag, own_name, [&](StartTag const& nested) { reader.skip(nested); },
        [&](xml::Event const& event) {
            if (event.kind == xml::EventKind::Text) {
                bool plain = event.data.find('&') == std::string_view::npos;
                if (plain && !is_joined && single.empty())
                    single = event.data;
                else
                    join(event.data, !plain);
            } else if (event.kind == xml::EventKind::CData) {
                constexpr size_t open = 9;  // "<![CDATA["
                constexpr size_t close = 3; // "]]>"
                if (event.data.size() >= open + close)
                    join(event.data.substr(open, event.data.size() - open - close), false);
            }
        });
    result = is_joined ? Text(joined) : Text(single);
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
