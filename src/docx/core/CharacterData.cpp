#include "docx/core/CharacterData.h"

#include "docx/core/ElementReader.h"
#include "xml/Escape.h"

namespace quarvel::docx {

namespace {

void read_pieces(StartTag const& tag, ElementReader& reader, std::string_view own_name, Text& result, NestedElements const* nested)
{
    // Most texts are one piece without references: kept straight from the part's bytes.
    // Anything more is joined in a buffer first. A nested element may be a text element that
    // joins in the same buffer, so once one is met the text goes on in a buffer of its own.
    thread_local std::string shared;
    std::string own;
    std::string* joined = &shared;
    std::string_view single;
    bool is_joined = false;
    auto start_joining = [&] {
        if (!is_joined) {
            joined->assign(single);
            is_joined = true;
        }
    };
    auto join = [&](std::string_view piece, bool unescape) {
        start_joining();
        if (unescape)
            joined->append(xml::unescape(piece));
        else
            joined->append(piece);
    };
    reader.read_content(
        tag, own_name,
        [&](StartTag const& child) {
            if (!nested) {
                reader.skip(child);
                return;
            }
            if (joined != &own) {
                own.assign(is_joined ? std::string_view(*joined) : single);
                joined = &own;
                is_joined = true;
            }
            nested->take(nested->context, child, own.size());
        },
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
    result = is_joined ? Text(*joined) : Text(single);
}

}

void read_character_data(StartTag const& tag, ElementReader& reader, std::string_view own_name, Text& result)
{
    read_pieces(tag, reader, own_name, result, nullptr);
}

void read_character_data(StartTag const& tag, ElementReader& reader, std::string_view own_name, Text& result, NestedElements nested)
{
    read_pieces(tag, reader, own_name, result, &nested);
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
