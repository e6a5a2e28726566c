#include "assistant/tools/PieceEdit.h"

#include "comparison/ReplacementEdits.h"
#include "comparison/TokenPackage.h"
#include "cursor/ops/Text.h"
#include "docx/core/Element.h"
#include "docx/core/PartReader.h"
#include "docx/elements/run/R.h"
#include "stdx/Concat.h"
#include "stdx/Utf8.h"

#include <algorithm>
#include <string_view>

namespace quarvel::assistant {

namespace {

using cursor::Cursor;
using cursor::EditOp;
using cursor::EditRequest;
using cursor::EditTarget;

Cursor top_level_start(size_t index)
{
    Cursor at = Cursor::start_of(cursor::Story::body());
    at.path.offsets[0] = static_cast<uint32_t>(index);
    return at;
}

EditRequest at_caret(Cursor at, EditOp::Payload payload)
{
    return EditRequest(EditTarget::caret(std::move(at)), EditOp(std::move(payload)), true);
}

// Behind the last character of a paragraph, where typed text would continue it.
Cursor end_of(ToolParagraph const& paragraph)
{
    Cursor at = *paragraph.at;
    auto const length = stdx::count_code_points(paragraph.text);
    if (length > 0) {
        at.char_i = length - 1;
        at.is_after_character = true;
    }
    return at;
}

// The paragraph `offset` places after the start of `paragraph`, in its list.
Cursor sibling_start(ToolParagraph const& paragraph, uint32_t offset)
{
    Cursor at = *paragraph.at;
    at.path.last() += offset;
    return at;
}

DocumentAction one_step(DocumentPieces const& pieces, std::vector<EditRequest> requests)
{
    DocumentAction::Edit edit;
    edit.document_index = pieces.document_index;
    edit.change_count = pieces.change_count;
    if (!requests.empty()) {
        // Where the edit begins, in the text before it: undone, the step puts the caret back
        // there, at the edited paragraph.
        Cursor first = requests.front().target.start();
        for (auto const& request : requests)
            first = std::min(first, request.target.start());
        // The gap behind a character in the form a caret takes there (a paragraph's end has
        // no character after it to stand before).
        if (!first.is_after_character && first.char_i > 0) {
            --first.char_i;
            first.is_after_character = true;
        }
        // One request holding them all: the tool call is one step of the document's history.
        cursor::edit::Batch batch;
        batch.requests = std::move(requests);
        edit.edits.emplace_back(EditTarget::caret(std::move(first)), EditOp(std::move(batch)), true);
    }
    return DocumentAction { std::move(edit) };
}

stdx::Report not_a_paragraph(size_t id)
{
    return stdx::Report(stdx::concat({ "Paragraph ID ", std::to_string(id), " is not a paragraph" }));
}

// Neighbouring paragraphs of one list, ids [first, end).
struct Stretch {
    size_t first { 0 };
    size_t end { 0 };
};

std::vector<Stretch> stretches_of(DocumentPieces const& pieces)
{
    std::vector<Stretch> stretches;
    for (size_t id = 0; id < pieces.size(); ++id) {
        auto const& paragraph = pieces.paragraphs[id];
        if (!paragraph.can_change())
            continue;
        if (!stretches.empty() && stretches.back().end == id && paragraph.follows(pieces.paragraphs[id - 1]))
            ++stretches.back().end;
        else
            stretches.push_back({ id, id + 1 });
    }
    return stretches;
}

// The requests that give one stretch its new texts, the later first.
stdx::ErrorOr<void> edit_stretch(DocumentPieces const& pieces, std::vector<std::optional<std::string>> const& new_texts, Stretch stretch, std::vector<EditRequest>& requests)
{
    std::vector<std::string_view> existing;
    std::vector<Cursor> starts;
    std::vector<std::string_view> replacement;
    bool changed = false;
    for (size_t id = stretch.first; id < stretch.end; ++id) {
        existing.push_back(pieces.text(id));
        starts.push_back(*pieces.paragraphs[id].at);
        if (new_texts[id])
            replacement.push_back(*new_texts[id]);
        changed = changed || new_texts[id] != pieces.text(id);
    }
    if (!changed)
        return {};
    auto const& last = pieces.paragraphs[stretch.end - 1];
    bool const emptied = replacement.empty();
    bool const in_cell = last.at->path.depth > 0;
    if (emptied && in_cell)
        return stdx::Report(stdx::concat({ "Paragraph ID ", std::to_string(stretch.end - 1), " is the last paragraph of its table cell and cannot be deleted; replace its text instead" }));
    auto old_package = comparison::TokenPackage::from_pieces(existing, starts);
    auto new_package = comparison::TokenPackage::from_pieces(replacement);
    for (auto& edit : comparison::edits_for_replacement(old_package, new_package.tokens))
        requests.push_back(std::move(edit));
    // Every paragraph of the stretch removed: the emptied one left goes too when more of the
    // body follows (the body keeps its last paragraph, as a word processor does).
    if (emptied && !last.ends_its_list)
        requests.push_back(at_caret(starts.front(), cursor::edit::DeleteForward {}));
    return {};
}

// Every property the paragraph patch knows taken away: the default paragraph style.
cursor::ParagraphFormatPatch body_style()
{
    cursor::ParagraphFormatPatch patch;
#define QUARVEL_PARAGRAPH_PATCH_FIELD(field, PropertyKind) patch.field = cursor::PatchField::remove();
#include "cursor/FormatPatchFields.def"
    return patch;
}

// The properties every run of the paragraph has, each child alike in all of them; nothing for
// a paragraph without runs.
std::optional<docx::Element> shared_run_properties(docx::Element const& paragraph)
{
    std::optional<docx::Element> shared;
    std::vector<std::string> kept;
    bool first = true;
    for (auto const& child : paragraph.children().value_or(std::span<docx::Element const> {})) {
        if (!child.is(docx::Kind::R))
            continue;
        std::vector<std::string> own;
        docx::RPr const* properties = child.as<docx::R>()->rpr();
        if (properties) {
            for (auto const& property : properties->children)
                own.push_back(docx::write_element_to_string(property));
        }
        if (first) {
            first = false;
            kept = std::move(own);
            if (properties) {
                docx::RPr copy;
                for (auto const& property : properties->children)
                    copy.children.push_back(property.clone());
                shared = docx::Element::make<docx::RPr>(std::move(copy));
            }
            continue;
        }
        std::erase_if(kept, [&](std::string const& xml) { return std::find(own.begin(), own.end(), xml) == own.end(); });
    }
    if (first)
        return std::nullopt;
    docx::RPr result;
    if (shared) {
        for (auto const& property : shared->as<docx::RPr>()->children) {
            if (std::find(kept.begin(), kept.end(), docx::write_element_to_string(property)) != kept.end())
                result.children.push_back(property.clone());
        }
    }
    return docx::Element::make<docx::RPr>(std::move(result));
}

}

stdx::ErrorOr<DocumentPieces> read_pieces(ContextDocument const& document)
{
    DocumentPieces out;
    out.document_index = document.index;
    auto access = document.handle.read();
    if (access->is_pdf || access->read_only || access->locked)
        return stdx::Report(stdx::concat({ "Document ", std::to_string(document.index), " is read-only" }));
    out.change_count = access->change_count();
    out.paragraphs = tool_paragraphs(*access);
    out.body_size = access->docx.document.body.children.size();
    out.shared_run_properties.reserve(out.paragraphs.size());
    for (auto const& paragraph : out.paragraphs) {
        auto const* element = paragraph.can_change() ? cursor::element_at(*paragraph.at, access->docx) : nullptr;
        out.shared_run_properties.push_back(element && element->is(docx::Kind::P) ? shared_run_properties(*element) : std::nullopt);
    }
    return out;
}

stdx::ErrorOr<DocumentAction> change_pieces(DocumentPieces const& pieces, std::vector<std::optional<std::string>> const& new_texts)
{
    for (size_t id = 0; id < pieces.size(); ++id) {
        if (!pieces.paragraphs[id].can_change() && new_texts[id] != pieces.text(id))
            return not_a_paragraph(id);
    }
    auto const stretches = stretches_of(pieces);
    std::vector<EditRequest> requests;
    // Later stretches first: an edit moves only what comes after it.
    for (auto it = stretches.rbegin(); it != stretches.rend(); ++it)
        TRY(edit_stretch(pieces, new_texts, *it, requests));
    return one_step(pieces, std::move(requests));
}

stdx::ErrorOr<DocumentAction> insert_pieces(DocumentPieces const& pieces, uint64_t before, std::vector<std::string> const& texts)
{
    std::string joined;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            joined += '\n';
        joined += texts[i];
    }
    // The paragraphs the text makes: a line break in a text ends one too, as typing stores it.
    auto const stored = cursor::normalise_typed_text(joined);
    auto const made = static_cast<uint32_t>(std::count(stored.begin(), stored.end(), '\n') + 1);

    ToolParagraph const* previous = before > 0 ? &pieces.paragraphs[before - 1] : nullptr;
    // The element the new paragraphs go before: the paragraph of the ID, or the table it opens
    // (text put before a table's first paragraph goes before the table), or the body's end.
    cursor::ElementPath place;
    place.offsets[0] = static_cast<uint32_t>(pieces.body_size);
    ToolParagraph const* next = nullptr;
    if (before < pieces.size()) {
        auto const& paragraph = pieces.paragraphs[before];
        if (!paragraph.at)
            return stdx::Report(stdx::concat({ "Nothing can be inserted before paragraph ", std::to_string(before), ": it is not a paragraph" }));
        place = paragraph.at->path;
        next = paragraph.can_change() ? &paragraph : nullptr;
        while (place.depth >= 3) {
            uint8_t const table_depth = place.depth - 3;
            if (previous && previous->within(place, table_depth))
                break;
            place.depth = table_depth;
            next = nullptr;
        }
    }
    bool const previous_usable = previous && previous->can_change() && previous->precedes(place);

    std::vector<EditRequest> requests;
    // The first new paragraph, for a change of their style.
    Cursor first_made = Cursor::start_of(cursor::Story::body());
    auto typed_before = [&](ToolParagraph const& paragraph, std::optional<docx::Element> run_properties) {
        requests.push_back(at_caret(*paragraph.at, cursor::edit::InsertStyledText { std::move(run_properties), joined + "\n" }));
        first_made = sibling_start(paragraph, 0);
    };
    auto typed_after = [&](ToolParagraph const& paragraph, std::optional<docx::Element> run_properties) {
        requests.push_back(at_caret(end_of(paragraph), cursor::edit::InsertStyledText { std::move(run_properties), "\n" + joined }));
        first_made = sibling_start(paragraph, 1);
    };
    auto plain_runs = [] { return std::optional(docx::Element::make<docx::RPr>(docx::RPr {})); };

    if (next && !next->is_heading) {
        // Its style's formatting and what all its runs share: a clause opening with a bold
        // heading does not make the new paragraphs bold.
        auto const& shared = pieces.shared_run_properties[before];
        typed_before(*next, shared ? std::optional(shared->clone()) : plain_runs());
        return one_step(pieces, std::move(requests));
    }
    if (previous_usable && !previous->is_heading) {
        typed_after(*previous, std::nullopt);
        return one_step(pieces, std::move(requests));
    }
    if (next || previous_usable) {
        // Only headings beside: the new paragraphs are body text.
        if (next)
            typed_before(*next, plain_runs());
        else
            typed_after(*previous, plain_runs());
        Cursor last_made = first_made;
        last_made.path.last() += made - 1;
        requests.emplace_back(EditTarget::range(first_made, last_made), EditOp(cursor::edit::SetProperties { cursor::PropertyChange::paragraph_patch(body_style()) }), true);
        return one_step(pieces, std::move(requests));
    }
    // No paragraph of the list beside: a new one before the body's element, or at its end.
    if (place.depth > 0)
        return stdx::Report(stdx::concat({ "Nothing can be inserted before paragraph ", std::to_string(before), ": no paragraph of its table cell comes before it" }));
    requests.push_back(at_caret(top_level_start(place.offsets[0]), cursor::edit::SplitParagraph {}));
    requests.push_back(at_caret(top_level_start(place.offsets[0]), cursor::edit::InsertStyledText { std::nullopt, joined }));
    return one_step(pieces, std::move(requests));
}

}
