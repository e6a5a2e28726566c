/*
 * Finds, inserts, edits and removes hyperlinks in the paragraph a caret stands in. A link is two
 * records tied by an id: the element in the text, and a relationship in the part that holds the
 * story, which carries the address. Edits therefore resolve both the caret's place and the story's
 * relationships, and refuse a bad address, before they change anything. The shown text is one
 * styled run, so the character style is added to the document along with it.
 */
#include "cursor/ops/Hyperlinks.h"

#include "cursor/ElementText.h"
#include "cursor/ops/Insert.h"
#include "cursor/ops/Text.h"
#include "docx/core/PartReader.h"
#include "docx/elements/fields/Hyperlink.h"
#include "docx/parts/Builders.h"
#include "stdx/Utf8.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace quarvel::cursor {

namespace {

constexpr std::string_view hyperlink_style_id = "Hyperlink";

// The link's shown text: typed text on one line.
std::string link_text(std::string_view text)
{
    // Line feeds would become break elements in the run's content, so each turns into a space.
    // This swaps one character for one and keeps the length used to move the caret.
    std::string plain = normalise_typed_text(text);
    std::replace(plain.begin(), plain.end(), '\n', ' ');
    return plain;
}

docx::Element link_run(std::string_view text)
{
    docx::R run;
    docx::set_character_style(run.ensure_rpr(), hyperlink_style_id);
    run.children = text_content(text);
    return docx::Element::make<docx::R>(std::move(run));
}

docx::Element* hyperlink_at(docx::Docx& document, Cursor const& caret, size_t* index = nullptr)
{
    // Casting const away is sound because the document came in as non-const; the search itself
    // lives in the const overload alone.
    return const_cast<docx::Element*>(cursor::hyperlink_at(std::as_const(document), caret, index));
}

}

bool is_acceptable_link_address(std::string_view address)
{
    // Bytes are read as unsigned so that those of multi-byte UTF-8 characters, 0x80 and up, do not
    // compare as negative and pass for control characters.
    for (unsigned char c : address) {
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    // Leading spaces and letter case do not hide a scheme: "  JavaScript:x" is compared as
    // "javascript:x" and refused. With no character other than a space the position is npos, which
    // substr would throw on, so the size stands in and gives an empty string.
    size_t first = address.find_first_not_of(' ');
    std::string lowered(address.substr(first == std::string_view::npos ? address.size() : first));
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (std::string_view scheme : { "javascript:", "vbscript:", "data:" }) {
        if (lowered.starts_with(scheme))
            return false;
    }
    return !address.empty() && stdx::is_valid_utf8(address);
}

void ensure_hyperlink_style(docx::Docx& document)
{
    if (!document.styles.find_style(hyperlink_style_id))
        document.styles.add_style(docx::hyperlink_style());
}

docx::Element const* hyperlink_at(docx::Docx const& document, Cursor const& caret, size_t* index)
{
    auto const* paragraph = paragraph_at(caret, document);
    if (!paragraph)
        return nullptr;
    uint64_t const offset = caret.text_offset();
    uint64_t start = 0;
    for (size_t i = 0; i < paragraph->children.size(); ++i) {
        auto const& child = paragraph->children[i];
        uint64_t end = start + text_length(child);
        // Both edges count as inside: a link over offsets 3 to 7 is found from 3 through 7, and
        // between two touching links the first one wins. A link without text is passed over. Only
        // direct children of the paragraph are looked at.
        if (child.is(docx::Kind::Hyperlink) && start <= offset && offset <= end && end > start) {
            if (index)
                *index = i;
            return &child;
        }
        if (start > offset)
            break;
        start = end;
    }
    return nullptr;
}

docx::Relationships* story_relationships(docx::Docx& document, Cursor const& cursor)
{
    return const_cast<docx::Relationships*>(story_relationships(std::as_const(document), cursor));
}

docx::Relationships const* story_relationships(docx::Docx const& document, Cursor const& cursor)
{
    switch (cursor.container.kind) {
    case StoryKind::Body:
        return &document.document.relationships;
    case StoryKind::Header:
    case StoryKind::Footer: {
        // Each header or footer is a part with its own relationships, reached through its
        // relationship id; if any step of the lookup fails the result is null.
        auto id = header_footer_rid(cursor, document);
        auto const* part = id ? document.header_footer(*id) : nullptr;
        auto const* root = part ? docx::as_part_root(*part) : nullptr;
        return root ? &root->relationships : nullptr;
    }
    case StoryKind::Footnote:
        return &document.footnotes.relationships;
    case StoryKind::Endnote:
        return &document.endnotes.relationships;
    case StoryKind::Comment:
        return &document.comments.relationships;
    }
    return nullptr;
}

Cursor insert_hyperlink(docx::Docx& document, std::string_view text, std::string_view address, Cursor const& caret)
{
    auto* relationships = story_relationships(document, caret);
    if (!relationships || !paragraph_at(caret, document) || !is_acceptable_link_address(address))
        return caret;
    std::string const shown = link_text(text);
    std::string const id = relationships->next_id();
    // Only the generated id is put into the markup. The address goes into the relationship and the
    // text into a run, so neither is parsed as XML.
    docx::Element link = docx::parse_fixed_element("<w:hyperlink r:id=\"" + id + "\"/>");
    link.children_mut()->push_back(link_run(shown));
    if (!insert_element_at_cursor(document, std::move(link), caret))
        return caret;
    // The relationship and the style are added only after the link is in the text, so a failed
    // insertion leaves neither behind.
    relationships->relationships.push_back(docx::Relationship::external_hyperlink(id, address));
    ensure_hyperlink_style(document);
    Cursor after = caret;
    // The caret counts code points, not bytes: "café" moves it by 4 although it takes 5 bytes.
    after.char_i += stdx::count_code_points(shown);
    return after;
}

Cursor edit_hyperlink(docx::Docx& document, Cursor const& caret, std::string_view text, std::string_view address)
{
    auto* link = hyperlink_at(document, caret);
    auto* relationships = story_relationships(document, caret);
    if (!link || !relationships || !is_acceptable_link_address(address))
        return caret;
    auto& children = *link->children_mut();
    children.clear();
    children.push_back(link_run(link_text(text)));
    ensure_hyperlink_style(document);
    // The relationship is given the new address in place, so the id on the link stays valid.
    if (auto id = link->as<docx::Hyperlink>()->relationship_id()) {
        if (auto* relationship = relationships->find(*id))
            relationship->target = std::string(address);
    }
    return caret;
}

Cursor remove_hyperlink(docx::Docx& document, Cursor const& caret)
{
    size_t index = 0;
    auto* link = hyperlink_at(document, caret, &index);
    if (!link)
        return caret;
    // The content is moved out first because erasing the link destroys it, and `link` must not be
    // used after that. Putting the content in at the same index keeps the order of the text, so
    // the caret's offset still fits.
    docx::ElementList content = std::move(*link->children_mut());
    for (auto& child : content) {
        // Only the character style goes, whichever it is; other direct formatting such as bold
        // stays on the runs.
        if (auto* run = child.as<docx::R>(); run && run->rpr())
            run->rpr()->remove_children(docx::Kind::RStyle);
    }
    auto& siblings = paragraph_at(caret, document)->children;
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(index));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), std::move(content));
    return caret;
}

}
