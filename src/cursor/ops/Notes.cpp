#include "cursor/ops/Notes.h"

#include "cursor/ModelValues.h"
#include "cursor/References.h"
#include "cursor/ops/Comments.h"
#include "cursor/ops/Insert.h"
#include "docx/core/PartReader.h"
#include "docx/parts/Builders.h"
#include "docx/parts/NoteInsertion.h"
#include "stdx/AsciiCase.h"
#include "xml/Escape.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

namespace quarvel::cursor {

namespace {

struct NoteKind {
    MarkFamily family;
    docx::Kind note;
    docx::PartKind part;
    StoryKind story;
};

constexpr NoteKind footnotes { MarkFamily::Footnote, docx::Kind::Footnote, docx::PartKind::Footnotes, StoryKind::Footnote };
constexpr NoteKind endnotes { MarkFamily::Endnote, docx::Kind::Endnote, docx::PartKind::Endnotes, StoryKind::Endnote };

docx::ElementList& notes_of(docx::Docx& document, NoteKind const& kind)
{
    return kind.note == docx::Kind::Footnote ? document.footnotes.children : document.endnotes.children;
}

std::vector<int64_t> separator_ids(docx::ElementList const& notes)
{
    std::vector<int64_t> ids;
    for (auto const& note : notes) {
        if (docx::is_separator_note(note)) {
            if (auto id = docx::note_id(note))
                ids.push_back(*id);
        }
    }
    return ids;
}

// The first run of a new note's paragraph: the one holding its mark.
docx::R* first_run(docx::Element& note)
{
    auto* paragraphs = note.children_mut();
    if (!paragraphs || paragraphs->empty())
        return nullptr;
    auto* runs = paragraphs->front().children_mut();
    if (!runs || runs->empty())
        return nullptr;
    return runs->front().as<docx::R>();
}

// Gives a note's reference run, in the body or at the start of the note, the look Word gives
// it: the document's character style for note references (found by its built-in name whatever
// its id, else by Word's id), else plain superscript. No style is added: a new style would send
// the whole layout back to its start.
// The id of the document's style of a type: by its built-in name whatever its id, else by
// Word's id; nothing when it has none.
std::optional<std::string> built_in_style(docx::Docx const& document, docx::ST_StyleType type, std::string_view name, std::string_view id)
{
    std::optional<std::string> found;
    document.styles.for_each_style([&](docx::Style const& style) {
        if (!found && style.type() == type && style.name() && stdx::equals_ignoring_ascii_case(xml::unescape(*style.name()), name))
            found = xml::unescape(style.id());
    });
    if (auto const* by_id = document.styles.find_style(id); !found && by_id && by_id->type() == type)
        found = std::string(id);
    return found;
}

void style_note_reference(docx::Docx const& document, docx::R& run, NoteKind const& kind)
{
    bool const footnote = kind.note == docx::Kind::Footnote;
    auto const found = built_in_style(document, docx::ST_StyleType::Character, footnote ? "footnote reference" : "endnote reference",
        footnote ? "FootnoteReference" : "EndnoteReference");
    auto& properties = run.ensure_rpr();
    if (found)
        docx::set_character_style(properties, *found);
    else
        properties.set_child(docx::parse_fixed_element("<w:vertAlign w:val=\"superscript\"/>"));
}

Cursor insert_note(docx::Docx& document, Cursor const& caret, NoteKind const& kind)
{
    if (caret.container.kind != StoryKind::Body || !paragraph_at(caret, document))
        return caret;
    auto& notes = notes_of(document, kind);
    // One walk finds the references around the caret and every one to renumber.
    auto scan = scan_marks(document, kind.family, &caret);
    std::optional<int64_t> largest = scan.largest;
    for (auto const& note : notes) {
        if (auto id = docx::note_id(note))
            largest = std::max(largest.value_or(*id), *id);
    }
    auto separators = separator_ids(notes);
    // A notes part about to be made gets the separators -1 and 0.
    if (notes.empty())
        separators = { -1, 0 };
    auto id = choose_new_id(scan.around.first_after, largest, 1, separators);
    if (!id)
        return caret;

    // Raised before the insertion moves any of them.
    scan.raise(*id);
    docx::R run;
    style_note_reference(document, run, kind);
    if (kind.family == MarkFamily::Footnote)
        docx::add_footnote_reference(run, *id);
    else
        docx::add_endnote_reference(run, *id);
    if (!insert_element_at_cursor(document, docx::Element::make<docx::R>(std::move(run)), caret)) {
        scan.lower(*id);
        return caret;
    }

    docx::register_part(document, kind.part);
    auto& note = docx::insert_note_record(notes, kind.note, *id);
    // The mark at the start of the note's text looks as its reference does; the note's text
    // takes the document's style for note text, as Word gives it.
    if (auto* mark = first_run(note))
        style_note_reference(document, *mark, kind);
    bool const footnote = kind.note == docx::Kind::Footnote;
    auto* paragraphs = note.children_mut();
    auto* paragraph = paragraphs && !paragraphs->empty() ? paragraphs->front().as<docx::P>() : nullptr;
    if (auto text_style = built_in_style(document, docx::ST_StyleType::Paragraph, footnote ? "footnote text" : "endnote text", footnote ? "FootnoteText" : "EndnoteText");
        text_style && paragraph) {
        std::string element = "<w:pStyle w:val=\"";
        xml::append_escaped_text(element, *text_style);
        paragraph->ensure_ppr().set_child(docx::parse_fixed_element(element + "\"/>"));
    }

    // A note's story belongs to no section: its cursors carry section 0, as the pages name
    // them, whichever section holds the reference.
    Cursor at = Cursor::start_of(kind.story == StoryKind::Footnote ? Story::footnote(*id) : Story::endnote(*id));
    at.char_i = 1;
    at.is_after_character = true;
    return at;
}

// Removes note `id` when no reference names it any more.
void remove_unreferenced_note(docx::Docx& document, NoteKind const& kind, int64_t id)
{
    auto& notes = notes_of(document, kind);
    if (!docx::has_note_record(notes, kind.note, id))
        return;
    auto scan = scan_marks(document, kind.family);
    if (scan.references_to(id) > 0)
        return;
    // Later ids move down unless that would meet a separator's id.
    auto separators = separator_ids(notes);
    bool const lower = std::none_of(separators.begin(), separators.end(), [&](int64_t separator) { return separator > id; });
    if (!lower) {
        auto found = std::find_if(notes.rbegin(), notes.rend(), [&](docx::Element const& note) {
            return note.is(kind.note) && !docx::is_separator_note(note) && docx::note_id(note) == id;
        });
        notes.erase(std::next(found).base());
        return;
    }
    docx::remove_note_record(notes, kind.note, id);
    // Scanned again: marks inside the removed note went with it.
    lower_mark_ids(document, kind.family, id);
}
}

Cursor insert_footnote(docx::Docx& document, Cursor const& caret)
{
    return insert_note(document, caret, footnotes);
}

Cursor insert_endnote(docx::Docx& document, Cursor const& caret)
{
    return insert_note(document, caret, endnotes);
}

void remove_note(docx::Docx& document, docx::Element const& removed)
{
    // The ids named, highest first: removing one moves only higher ids down, so the ones still
    // to do keep their meaning.
    std::set<int64_t, std::greater<>> comments;
    std::set<int64_t, std::greater<>> footnote_ids;
    std::set<int64_t, std::greater<>> endnote_ids;
    std::vector<docx::Element const*> stack { &removed };
    while (!stack.empty()) {
        docx::Element const* element = stack.back();
        stack.pop_back();
        if (auto id = values::mark_id(*element)) {
            if (element->is(docx::Kind::CommentReference))
                comments.insert(*id);
            else if (element->is(docx::Kind::FootnoteReference))
                footnote_ids.insert(*id);
            else if (element->is(docx::Kind::EndnoteReference))
                endnote_ids.insert(*id);
        }
        if (auto children = element->children()) {
            for (auto const& child : *children)
                stack.push_back(&child);
        }
    }
    for (int64_t id : comments) {
        if (count_references(document, MarkFamily::Comment, id) == 0)
            remove_comment(document, id);
    }
    for (int64_t id : footnote_ids)
        remove_unreferenced_note(document, footnotes, id);
    for (int64_t id : endnote_ids)
        remove_unreferenced_note(document, endnotes, id);
}

}
