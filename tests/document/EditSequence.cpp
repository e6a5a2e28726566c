#include "EditSequence.h"

#include "cursor/ElementText.h"
#include "cursor/StoryWalk.h"
#include "document/Editor.h"
#include "docx/elements/comments/Comment.h"
#include "docx/elements/notes/Footnote.h"

namespace quarvel::document::test {

using cursor::Cursor;
using cursor::EditOp;
using cursor::EditRequest;
using cursor::EditTarget;
namespace edit = cursor::edit;

std::vector<Cursor> edit_positions(docx::Docx const& model)
{
    std::vector<Cursor> found;
    auto add_story = [&](docx::ElementList const& list, cursor::Story const& story) {
        cursor::for_each_paragraph(list, story, [&](docx::P const& paragraph, std::optional<Cursor> const& start) {
            if (!start)
                return;
            uint64_t length = cursor::elements_length(paragraph.children);
            for (uint64_t offset = 0; offset <= length; ++offset) {
                Cursor at = *start;
                at.char_i = offset;
                found.push_back(at);
            }
        });
    };
    add_story(model.document.body.children, cursor::Story::body());
    for (auto const& note : model.footnotes.children) {
        if (auto const* record = note.as<docx::Footnote>(); record && record->id() && !record->is_separator())
            add_story(record->children, cursor::Story::footnote(*record->id()));
    }
    for (auto const& comment : model.comments.children) {
        if (auto const* record = comment.as<docx::Comment>(); record && record->id())
            add_story(record->children, cursor::Story::comment(*record->id()));
    }
    return found;
}

EditRequest random_request(std::mt19937_64& random, docx::Docx const& model)
{
    auto places = edit_positions(model);
    Cursor caret = places.empty() ? Cursor {} : places[random() % places.size()];
    switch (random() % 6) {
    case 0:
        return EditRequest(EditTarget::caret(caret), EditOp(edit::InsertLineBreak {}), true);
    case 1:
        return EditRequest(EditTarget::caret(caret), EditOp(edit::InsertComment {}), true);
    case 2: {
        // A comment over a range of one paragraph, its ends in either order.
        Cursor other = caret;
        other.char_i = random() % (caret.char_i + 1);
        return EditRequest(EditTarget::range(caret, other), EditOp(edit::InsertComment {}), false);
    }
    case 3:
        return EditRequest(EditTarget::caret(caret), EditOp(edit::InsertFootnote {}), true);
    case 4:
        return EditRequest(EditTarget::caret(caret), EditOp(edit::InsertEndnote {}), true);
    default:
        return EditRequest(EditTarget::caret(caret), EditOp(edit::DeleteComment {}), true);
    }
}

namespace {

std::string saved(docx::Docx const& model)
{
    auto bytes = model.save_to_bytes();
    return bytes.is_error() ? "(not saved: " + bytes.error().chain() + ")" : bytes.release_value();
}

}

std::string check_edit_sequence(docx::Docx model, uint64_t seed, size_t steps)
{
    std::mt19937_64 random(seed);
    auto handle = DocumentHandle::make(OpenDocument::from_docx("/cases/sequence.docx", std::move(model)));
    auto& document = *handle.write();
    std::string const base = saved(document.docx);
    Editor editor;
    editor.identity.last_name = "Tester";
    for (size_t step = 0; step < steps; ++step) {
        auto request = random_request(random, document.docx);
        if (apply_locked(editor, document, std::move(request)) != ApplyOutcome::Applied)
            return "step " + std::to_string(step) + ": the request was not applied";
        // Now and then a step back and forth, as a user would.
        if (random() % 4 == 0) {
            undo(document);
            redo(document);
        }
    }
    if (!document.history)
        return {};
    std::string const live = saved(document.docx);
    if (saved(document.history->replayed(document.history->position())) != live)
        return "step " + std::to_string(steps) + ": the replay differs from the live model";
    while (document.history->position() > 0)
        undo(document);
    if (saved(document.docx) != base)
        return "step " + std::to_string(steps) + ": undoing everything does not give the base";
    while (document.history->position() < document.history->entries().size())
        redo(document);
    if (saved(document.docx) != live)
        return "step " + std::to_string(steps) + ": redoing everything does not give the live model";
    return {};
}

}
