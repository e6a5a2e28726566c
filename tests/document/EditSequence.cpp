/*
 * Drives an editor through random but repeatable edits and checks that its history can rebuild the
 * same bytes. Caret positions are gathered from the current model, a payload is drawn for a kind,
 * and the two become a request that is applied to the live document. The saved bytes are noted
 * after each step, then compared with a replay of the history, a full undo and a full redo. One
 * generator seeded from the options feeds the choices, so adding, removing or reordering a draw
 * changes what a given seed produces.
 */
#include "EditSequence.h"

#include "cursor/ElementText.h"
#include "cursor/StoryWalk.h"
#include "document/Editor.h"
#include "docx/core/PartReader.h"
#include "docx/elements/comments/Comment.h"
#include "docx/elements/notes/Endnote.h"
#include "docx/elements/notes/Footnote.h"

namespace quarvel::document::test {

using cursor::Cursor;
using cursor::EditOp;
using cursor::EditRequest;
using cursor::EditTarget;
using cursor::PropertyChange;
namespace edit = cursor::edit;

// Body positions come first, then footnotes, endnotes and comments. Callers index the result with
// a random number, so this order is part of what makes a seed repeatable.
std::vector<Cursor> edit_positions(docx::Docx const& model)
{
    std::vector<Cursor> found;
    auto add_story = [&](docx::ElementList const& list, cursor::Story const& story) {
        cursor::for_each_paragraph(list, story, [&](docx::P const& paragraph, std::optional<Cursor> const& start) {
            // A paragraph for which the walk gives no start has no cursor to build on, so it adds
            // no positions.
            if (!start)
                return;
            uint64_t length = cursor::elements_length(paragraph.children);
            // The bound is inclusive because the gap after the last character counts too: a length
            // of 3 gives offsets 0, 1, 2 and 3, and an empty paragraph still gives offset 0.
            for (uint64_t offset = 0; offset <= length; ++offset) {
                Cursor at = *start;
                at.char_i = offset;
                found.push_back(at);
            }
        });
    };
    add_story(model.document.body.children, cursor::Story::body());
    // Serves both note parts: the type of the part selects the record type to look for, and
    // make_story turns a note's id into the story its positions belong to.
    auto add_notes = [&](auto const& part, auto make_story) {
        for (auto const& note : part.children) {
            using Record = std::conditional_t<std::is_same_v<std::decay_t<decltype(part)>, docx::Footnotes>, docx::Footnote, docx::Endnote>;
            // A note without an id is passed over, since its story could not be named.
            if (auto const* record = note.template as<Record>(); record && record->id() && !record->is_separator())
                add_story(record->children, make_story(*record->id()));
        }
    };
    add_notes(model.footnotes, cursor::Story::footnote);
    add_notes(model.endnotes, cursor::Story::endnote);
    for (auto const& comment : model.comments.children) {
        if (auto const* record = comment.as<docx::Comment>(); record && record->id())
            add_story(record->children, cursor::Story::comment(*record->id()));
    }
    return found;
}

namespace {

// The list must not be empty, as its size is the divisor. The result refers into the list, and a
// list built in the call itself lasts only to the end of that full expression, so the value has to
// be copied there.
template<typename T>
T const& pick(std::mt19937_64& random, std::vector<T> const& values)
{
    return values[random() % values.size()];
}

// Kinds that need no data return an empty payload, while others draw a variation from the
// generator. The caret goes into the two table kinds whose payload carries a place of its own,
// beside the target of the request.
EditOp::Payload random_payload(std::mt19937_64& random, size_t kind, Cursor const& caret)
{
    switch (kind) {
    case 0:
        return edit::InsertText { pick<std::string>(random, { "a", "word", " two words ", "a<b & c", "tab\there" }) };
    case 1:
        // About one paste in four has text and no HTML; the rest pair the text with one of three
        // fragments.
        if (random() % 4 == 0)
            return edit::PasteHtml { "plain text only", std::nullopt };
        return edit::PasteHtml { "one two", pick<std::string>(random, { "<p>one <b>two</b></p>", "<p>first</p><p><i>second</i></p>", "<b>bold</b> & plain" }) };
    case 2:
        if (random() % 2)
            return edit::InsertStyledText { std::nullopt, "styled" };
        return edit::InsertStyledText { docx::parse_fixed_element("<w:rPr><w:i/><w:sz w:val=\"28\"/></w:rPr>"), "styled" };
    case 3:
        return edit::SplitParagraph {};
    case 4:
        return edit::InsertPageBreak {};
    case 5:
        return edit::InsertSectionBreak {};
    case 6:
        return edit::InsertHyperlink { "a link", "https://example.com/a?b=1&c=2" };
    case 7:
        return edit::EditHyperlink { "edited link", "https://example.org/" };
    case 8:
        return edit::RemoveHyperlink {};
    case 9:
        // The remainder is 0 to 2, so both dimensions lie between 1 and 3. Braces evaluate their
        // items from left to right, which keeps the two draws in a fixed order.
        return edit::InsertTable { static_cast<uint32_t>(1 + random() % 3), static_cast<uint32_t>(1 + random() % 3) };
    case 10:
        return edit::DeleteTable {};
    case 11:
        return edit::DeleteTableRow {};
    case 12:
        return edit::ResizeTableColumn { caret, random() % 2 ? 300 : -300 };
    case 13:
        // Gives heights from 400 to 799.
        return edit::SetTableRowHeight { caret, 400 + static_cast<int32_t>(random() % 400) };
    case 14:
        return edit::InsertComment {};
    case 15:
        return edit::DeleteComment {};
    case 16:
        return edit::InsertFootnote {};
    case 17:
        return edit::InsertEndnote {};
    case 18:
        return edit::EditHeader {};
    case 19:
        return edit::EditFooter {};
    case 20:
        return edit::DeleteForward {};
    case 21:
        return edit::DeleteBackward {};
    case 22:
        return edit::InsertLineBreak {};
    case 23:
        return edit::InsertTab {};
    case 24:
        return edit::ToggleRunProperties { docx::parse_fixed_element(pick<std::string>(random, { "<w:rPr><w:b/></w:rPr>", "<w:rPr><w:i/><w:u w:val=\"single\"/></w:rPr>", "<w:rPr><w:highlight w:val=\"yellow\"/></w:rPr>", "<w:rPr/>" })) };
    case 25:
        // A second draw chooses what the properties apply to: a run, a paragraph, a section or the
        // settings.
        switch (random() % 4) {
        case 0:
            return edit::SetProperties { PropertyChange::run(docx::parse_fixed<docx::RPr>("<w:rPr><w:sz w:val=\"30\"/><w:color w:val=\"FF0000\"/></w:rPr>")) };
        case 1:
            return edit::SetProperties { PropertyChange::paragraph(docx::parse_fixed<docx::PPr>("<w:pPr><w:jc w:val=\"center\"/><w:spacing w:after=\"120\"/></w:pPr>")) };
        case 2:
            return edit::SetProperties { PropertyChange::section(docx::parse_fixed<docx::SectPr>("<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"20160\"/></w:sectPr>")) };
        default:
            return edit::SetProperties { PropertyChange::settings(docx::parse_fixed<docx::Settings>("<w:settings><w:evenAndOddHeaders/></w:settings>")) };
        }
    default:
        // Left empty here; random_request fills it once it knows the caret.
        return edit::Batch {};
    }
}

}

EditRequest random_request(std::mt19937_64& random, docx::Docx const& model, size_t kind)
{
    auto const places = edit_positions(model);
    // The test for an empty list also keeps the remainder from dividing by zero. Without places
    // the request gets a default cursor.
    Cursor caret = places.empty() ? Cursor {} : places[random() % places.size()];
    EditOp::Payload payload = random_payload(random, kind, caret);
    if (auto* batch = std::get_if<edit::Batch>(&payload)) {
        // Typing and a new paragraph at one caret, as a replace of the find bar makes them.
        batch->requests.emplace_back(EditTarget::caret(caret), EditOp(edit::InsertText { "batched" }), true);
        batch->requests.emplace_back(EditTarget::caret(caret), EditOp(edit::SplitParagraph {}), true);
    }
    // The draw stands first in the condition, so it uses up one number even when there are no
    // places. Remainders 1 and 2 give a caret request and 0 gives a range, about one request in
    // three.
    if (random() % 3 != 0 || places.empty())
        return EditRequest(EditTarget::caret(caret), EditOp(std::move(payload)), true);
    // A range in the caret's story, its ends in either order.
    std::vector<Cursor> same_story;
    // The caret was itself taken from places, so same_story holds at least that one and pick has
    // something to choose. Both ends can come out equal.
    for (auto const& place : places) {
        if (place.container == caret.container)
            same_story.push_back(place);
    }
    return EditRequest(EditTarget::range(caret, pick(random, same_story)), EditOp(std::move(payload)), false);
}

EditRequest random_request(std::mt19937_64& random, docx::Docx const& model)
{
    size_t const kind = random() % EditOp::kind_count;
    return random_request(random, model, kind);
}

namespace {

// A failed save becomes a note in the returned string, so callers can compare results with plain
// string equality and need no error path.
std::string saved_or_note(docx::Docx const& model)
{
    auto bytes = model.save_to_bytes();
    return bytes.is_error() ? "(not saved: " + bytes.error().chain() + ")" : bytes.release_value();
}

}

std::string check_edit_sequence(docx::Docx model, SequenceOptions const& options)
{
    std::mt19937_64 random(options.seed);
    size_t const steps = options.steps;
    BaseModel package_base;
    if (options.base_from_package) {
        auto bytes = model.save_to_bytes();
        if (bytes.is_error())
            return "the model does not save: " + bytes.error().chain();
        auto package = std::make_shared<std::string const>(bytes.release_value());
        auto reopened = docx::Docx::open(package);
        if (reopened.is_error())
            return "the saved model does not open: " + reopened.error().chain();
        model = reopened.release_value();
        // The pointer is moved only now because opening the package above still needed it.
        package_base = BaseModel::from_package(std::move(package));
    }
    auto handle = DocumentHandle::make(OpenDocument::from_docx("/cases/sequence.docx", std::move(model)));
    auto& document = *handle.write();
    document.spare_base = package_base;
    // Taken before the first edit; the undo and the history's own base are measured against these
    // bytes later.
    std::string const base = saved_or_note(document.docx);
    Editor editor;
    editor.identity.last_name = "Tester";
    // The kind of each step and the bytes after it, to name the first step a replay misses.
    std::vector<size_t> kinds;
    std::vector<std::string> live_after;
    auto problem = [&](size_t step, std::string const& what) {
        std::string kind = step < kinds.size() ? std::to_string(kinds[step]) : "-";
        return "step " + std::to_string(step) + " (kind " + kind + "): " + what;
    };
    for (size_t step = 0; step < steps; ++step) {
        auto request = options.kind ? random_request(random, document.docx, *options.kind) : random_request(random, document.docx);
        // The kind has to be read before the request is moved into apply_locked. It is noted first
        // so that problem can name it if the request is refused.
        kinds.push_back(request.op.kind());
        if (apply_locked(editor, document, std::move(request)) != ApplyOutcome::Applied)
            return problem(step, "the request was not applied");
        // Index 0 holds the state after one request, so live_after[step] belongs to history
        // position step + 1.
        live_after.push_back(saved_or_note(document.docx));
        // Now and then a step back and forth, as a user would.
        if (random() % 4 == 0) {
            // The pair should leave the position and the model as they were. The bytes were noted
            // before it, so a loss here shows up in the later comparisons.
            undo(document);
            redo(document);
        }
    }
    // Without a history, as after zero steps, there is nothing to replay or undo, and the
    // remaining checks are passed over.
    if (!document.history)
        return {};
    std::string const live = saved_or_note(document.docx);
    // The final state is compared first; the replay of single steps runs only after a mismatch, to
    // find the earliest step that differs.
    if (saved_or_note(document.history->replayed(document.history->position())) != live) {
        for (size_t step = 0; step < live_after.size(); ++step) {
            if (saved_or_note(document.history->replayed(step + 1)) != live_after[step])
                return problem(step, "the replay differs from the live model");
        }
        // Reached when the single steps match but the end does not. This step number lies past the
        // recorded kinds, so the message shows a dash for the kind.
        return problem(steps, "the replay differs from the live model");
    }
    if (options.check) {
        // Has to run before the undo loop below, while the document still holds the edits.
        if (std::string found = options.check(document.docx, base); !found.empty())
            return problem(steps, found);
    }
    while (document.history->position() > 0)
        undo(document);
    if (saved_or_note(document.docx) != base)
        return problem(steps, "undoing everything does not give the base");
    // Undo can give the right bytes from a base that was altered meanwhile, so the stored base is
    // compared separately.
    if (saved_or_note(*document.history->base()) != base)
        return problem(steps, "the history's base changed");
    if (options.base_from_package && !document.history->shared_base().package())
        return problem(steps, "the history's base is not read from the package");
    // Goes on to the last entry, so the result can be compared with the bytes taken before the
    // undo loop.
    while (document.history->position() < document.history->entries().size())
        redo(document);
    if (saved_or_note(document.docx) != live)
        return problem(steps, "redoing everything does not give the live model");
    return {};
}

}
