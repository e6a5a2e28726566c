#include "docx/core/CharacterData.h"

#include "docx/core/ElementReader.h"
#include "xml/Escape.h"

namespace quarvel::docx {

namespace {

// The joining buffer a thread keeps for its next text.
constexpr size_t kept_buffer_bytes = size_t(1) << 20;

void read_pieces(StartTag const& tag, ElementReader& reader, std::string_view own_name, Text& result, NestedElements const* nested)
{
    // Most texts are one piece without references: kept straight from the part's bytes.
    // Anything more is joined in a buffer first. A nested element may be a text element that
    // joins in the same buffer, so once one is met the text goes on in a buffer of its own.
    thread_local std::string shared;
    std::string own;
    std::string* joined = &shared;
    // The one piece so far, and whether it holds references to expand.
    std::string_view single;
    bool single_escaped = false;
    bool is_joined = false;
    auto start_joining = [&] {
        if (!is_joined) {
            joined->clear();
            if (single_escaped)
                xml::append_unescaped(*joined, single);
            else
                joined->assign(single);
            is_joined = true;
        }
    };
    auto join = [&](std::string_view piece, bool unescape) {
        start_joining();
        // Expanded in place, never larger than as written: the room is asked for once (a
        // large buffer's pages are taken only as they are written).
        joined->reserve(joined->size() + piece.size());
        if (unescape)
            xml::append_unescaped(*joined, piece);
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
                start_joining();
                own.assign(*joined);
                joined = &own;
            }
            nested->take(nested->context, child, own.size());
        },
        [&](xml::Event const& event) {
            if (event.kind == xml::EventKind::Text) {
                bool plain = event.data.find('&') == std::string_view::npos;
                if (!is_joined && single.empty()) {
                    single = event.data;
                    single_escaped = !plain;
                } else {
                    join(event.data, !plain);
                }
            } else if (event.kind == xml::EventKind::CData) {
                constexpr size_t open = 9;  // "<![CDATA["
                constexpr size_t close = 3; // "]]>"
                if (event.data.size() >= open + close)
                    join(event.data.substr(open, event.data.size() - open - close), false);
            }
        });
    if (is_joined)
        result = Text(*joined);
    else if (single_escaped)
        // Expanded straight into the text, at its own size: no copy of a long text between.
        result = Text::build(xml::unescaped_size(single), [&](char* bytes) { return xml::unescape_into(bytes, single); });
    else
        result = Text(single);
    // A text of megabytes leaves no buffer of its size behind with the thread.
    if (shared.capacity() > kept_buffer_bytes)
        std::string().swap(shared);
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
