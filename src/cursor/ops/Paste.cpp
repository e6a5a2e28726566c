/*
 * Splices pasted content into the document at the caret. The caret's paragraph is cut in two; a
 * single pasted paragraph goes between the halves, while several put the first after the left half
 * and the last before the right half, with whole new paragraphs between. Afterwards a tracked
 * change that the cut left on both sides gets separate ids, and the caret is settled at the end of
 * the pasted text.
 */
#include "cursor/ops/Paste.h"

#include "cursor/ElementText.h"
#include "cursor/ModelValues.h"
#include "cursor/StoryWalk.h"
#include "cursor/ops/Cut.h"
#include "cursor/ops/Text.h"
#include "docx/elements/paragraph/P.h"
#include "html/HtmlReader.h"

namespace quarvel::cursor {

namespace {

// The content of the pasted paragraphs; other top-level elements are dropped.
std::vector<docx::ElementList> pasted_content(std::string_view html, std::string_view plain_text)
{
    std::vector<docx::ElementList> paragraphs;
    auto collect = [&](std::vector<docx::Element>&& elements) {
        for (auto& element : elements) {
            if (auto* paragraph = element.as<docx::P>())
                paragraphs.push_back(std::move(paragraph->children));
        }
    };
    collect(html::html_to_paragraphs(html));
    if (paragraphs.empty())
        collect(html::text_to_paragraphs(normalise_typed_text(plain_text)));
    return paragraphs;
}

}

Cursor paste_html(docx::Docx& document, std::string_view html, std::string_view plain_text, Cursor const& caret)
{
    auto* list = parent_list(caret, document);
    size_t const index = caret.path.last();
    auto* paragraph = list && index < list->size() ? (*list)[index].as<docx::P>() : nullptr;
    if (!paragraph)
        return caret;
    auto pasted = pasted_content(html, plain_text);
    if (pasted.empty())
        return settle_in_paragraph(caret, document);

    // Cutting waits until there is something to paste, so an empty paste leaves the paragraph
    // whole.
    docx::ElementList tail = split_children(paragraph->children, caret.text_offset());
    Cursor result = caret;
    if (pasted.size() == 1) {
        // A revision the caret cut in two leaves its id in both halves: the second takes a new one.
        auto const before = max_revision_id(paragraph->children);
        auto const after = min_revision_id(tail);
        result.char_i += elements_length(pasted.front());
        paragraph->children.insert(paragraph->children.end(), std::move(pasted.front()));
        paragraph->children.insert(paragraph->children.end(), std::move(tail));
        // Equal ids mean the cut went through one revision. With ids 4 before the caret and 4, 7
        // after it, the pass leaves 4, 5, 8; `seen` is shared by the stories so that just the
        // first 4 stays.
        if (before && after && *before == *after) {
            bool seen = false;
            for_each_story_list(document, [&](docx::ElementList& story) { renumber_revision_ids(story, *before, seen); });
        }
        return settle_in_paragraph(result, document);
    }
    paragraph->children.insert(paragraph->children.end(), std::move(pasted.front()));
    docx::ElementList added;
    added.reserve(pasted.size() - 1);
    for (size_t k = 1; k < pasted.size(); ++k) {
        docx::P next;
        if (auto const* properties = paragraph->ppr()) {
            next.set_ppr(values::clone(*properties));
            // A section ends at the last paragraph of the paste, so the copies before it must not
            // carry the section properties.
            if (k + 1 < pasted.size())
                next.ppr()->remove_children(docx::Kind::SectPr);
        }
        next.children = std::move(pasted[k]);
        if (k + 1 == pasted.size()) {
            // Measured before the tail joins, so the caret lands between the pasted text and the
            // old text.
            result.char_i = elements_length(next.children);
            next.children.insert(next.children.end(), std::move(tail));
        }
        added.push_back(docx::Element::make<docx::P>(std::move(next)));
    }
    // Has to follow the loop, whose copies take the section properties from here.
    if (auto* properties = paragraph->ppr())
        properties->remove_children(docx::Kind::SectPr);
    // Read before the insert, which can move the list's elements and leave `paragraph` dangling.
    auto const before = max_revision_id(paragraph->children);
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(index) + 1, std::move(added));
    auto const after = min_revision_id((*list)[index + pasted.size() - 1].as<docx::P>()->children);
    if (before && after && *before == *after) {
        bool seen = false;
        for_each_story_list(document, [&](docx::ElementList& story) { renumber_revision_ids(story, *before, seen); });
    }
    result.path.last() = static_cast<uint32_t>(index + pasted.size() - 1);
    result.is_after_character = false;
    return settle_in_paragraph(result, document);
}

}
