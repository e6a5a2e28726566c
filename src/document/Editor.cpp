#include "document/Editor.h"

#include "cursor/ModelValues.h"
#include "cursor/PageQueries.h"
#include "cursor/References.h"
#include "cursor/ops/Text.h"
#include "document/DefinedTerms.h"
#include "document/Guard.h"
#include "docx/core/PartReader.h"
#include "docx/parts/Sections.h"
#include "docx/elements/sdt/Sdt.h"
#include "docx/elements/table/Tbl.h"
#include "rendering/EditApplier.h"
#include "rendering/StoryElements.h"
#include "stdx/Concat.h"
#include "stdx/Quoted.h"
#include "translations/CurrentLocale.h"

#include <algorithm>
#include <span>
#include <utility>

namespace quarvel::document {

using cursor::Cursor;
using cursor::EditTarget;
using cursor::StoryKind;
namespace edit = cursor::edit;

void Editor::queue_operation(DocumentHandle const& handle, cursor::EditOp op)
{
    auto document = handle.read();
    queue_operation(handle, *document, std::move(op));
}

void Editor::queue_operation(DocumentHandle const& handle, OpenDocument const& held, cursor::EditOp op, EditSource source)
{
    m_queue.push_back(QueuedEdit { handle, cursor::EditRequest(cursor::target_of(held.selection, held.cursor), std::move(op)), source });
}

void Editor::queue_typing(DocumentHandle const& handle, cursor::EditOp op)
{
    auto document = handle.read();
    m_queue.push_back(QueuedEdit { handle, cursor::EditRequest(cursor::target_of(document->selection, document->cursor), std::move(op)), EditSource::Typing });
}

void Editor::queue_request(DocumentHandle const& handle, cursor::EditRequest request)
{
    uint64_t const change_count = handle.read()->change_count();
    m_queue.push_back(QueuedEdit { handle, std::move(request), EditSource::Command, true, change_count });
}

namespace {

// Commands that act on what stands at the caret and replace no selection: a selection elsewhere
// (the caret moved into a table or onto a link by the right-click that opened the menu) is
// neither removed nor taken as their place, and a note's reference goes in at the caret beside
// the selected text rather than over it.
bool acts_at_caret(cursor::EditOp const& op)
{
    return op.get<edit::DeleteTable>() || op.get<edit::DeleteTableRow>() || op.get<edit::EditHeader>() || op.get<edit::EditFooter>()
        || op.get<edit::RemoveHyperlink>() || op.get<edit::EditHyperlink>() || op.get<edit::DeleteComment>() || op.get<edit::InsertFootnote>()
        || op.get<edit::InsertEndnote>();
}

}

size_t Editor::drain()
{
    size_t applied = 0;
    // The last request with its own target that went in: the document, the change count it
    // was made at and the count it left. A request made at the same count (the assistant's
    // edits of one answer, a border dragged twice in a frame) goes on after it.
    struct Made {
        OpenDocument const* document { nullptr };
        uint64_t made_at { 0 };
        uint64_t left { 0 };
    } last;
    finish_undo();
    apply_paste_piece();
    // Edits of a document a paste goes into wait until it is in, in their order, and those
    // of a document an undo is replayed for until it went back.
    auto document_of = [](WeakDocumentHandle const& weak) -> OpenDocument const* {
        auto handle = weak.lock();
        return handle.is_null() ? nullptr : &*handle.read();
    };
    OpenDocument const* pasting = m_applying ? document_of(m_applying->document) : nullptr;
    OpenDocument const* undone = m_undoing ? document_of(m_undoing->document) : nullptr;
    std::deque<QueuedEdit> waiting;
    // The document the edit before went into; an edit that joins it joins nothing else.
    OpenDocument const* applied_before = nullptr;
    while (!m_queue.empty()) {
        QueuedEdit queued = std::move(m_queue.front());
        m_queue.pop_front();
        auto document = queued.document.write();
        if (&*document == pasting || &*document == undone) {
            waiting.push_back(std::move(queued));
            continue;
        }
        // Each edit acts on the selection as it now stands: a second letter typed over a
        // selection in one frame goes after the first, not over the range the first replaced.
        if (!queued.keeps_target) {
            queued.request.target = acts_at_caret(queued.request.op) ? EditTarget::caret(document->cursor) : cursor::target_of(document->selection, document->cursor);
        } else if (uint64_t const now = document->change_count(); now != queued.change_count
                   && !(last.document == &*document && last.made_at == queued.change_count && last.left == now)) {
            // Its target points at text that has moved since: it is not made, and says so.
            failures.push_back(stdx::concat({ stdx::quoted(document->file_name), ": ", translations::in_current_locale("errors.edit_not_applied") }));
            continue;
        }
        scroll_target.reset();
        if (queued.source == EditSource::JoinsPrevious && applied_before != &*document)
            queued.source = EditSource::Command;
        bool const made = apply_locked(*this, *document, std::move(queued.request), queued.source) == ApplyOutcome::Applied;
        applied_before = made ? &*document : nullptr;
        applied += made;
        if (made && scroll_target)
            scroll_targets.push_back({ queued.document.weak(), *std::exchange(scroll_target, std::nullopt), document->change_count() });
        if (made && queued.keeps_target)
            last = { &*document, queued.change_count, document->change_count() };
    }
    m_queue = std::move(waiting);
    return applied;
}

History& base_snapshot(OpenDocument& document)
{
    if (!document.history) {
        if (document.spare_base)
            document.history.emplace(std::move(document.spare_base));
        else
            document.history.emplace(document.docx.clone());
        document.spare_base.reset();
    }
    return *document.history;
}

namespace {

docx::BlockId block_id_of(docx::Element const& element)
{
    if (auto const* paragraph = element.as<docx::P>())
        return paragraph->block_id;
    if (auto const* control = element.as<docx::Sdt>())
        return control->block_id;
    if (auto const* table = element.as<docx::Tbl>())
        return table->block_id;
    return 0;
}

std::string story_id(Cursor const& at, docx::Docx const& model)
{
    switch (at.container.kind) {
    case StoryKind::Body:
        return {};
    case StoryKind::Header:
    case StoryKind::Footer:
        return cursor::header_footer_rid(at, model).value_or(at.container.header_footer.id);
    default:
        return std::to_string(at.container.id);
    }
}

rendering::BlockLocation location(Cursor const& at, docx::Docx const& model, uint64_t index)
{
    return rendering::BlockLocation { at.container.kind, story_id(at, model), at.section_i, index };
}

// The body block that holds the reference of the note or comment whose story `at` is in.
std::optional<rendering::BlockLocation> reference_block(Cursor const& at, docx::Docx const& model)
{
    switch (at.container.kind) {
    case StoryKind::Footnote:
    case StoryKind::Endnote:
    case StoryKind::Comment:
        return rendering::find_note_reference_path(model.document.body.children, at.container.kind, at.container.id);
    default:
        return std::nullopt;
    }
}

// Positions whose ids have no counterpart on the other side, ids compared as multisets, from
// position `offset` of both on. The ids are counted in a sorted list of the shorter side's: a
// paste's thousands of new blocks meet the one or two it split.
std::vector<uint64_t> unmatched(std::span<docx::BlockId const> side, std::span<docx::BlockId const> other, size_t offset)
{
    struct Count {
        docx::BlockId id;
        size_t available;
    };
    bool const other_shorter = other.size() <= side.size();
    auto const shorter = other_shorter ? other : side;
    std::vector<docx::BlockId> ids(shorter.begin(), shorter.end());
    std::sort(ids.begin(), ids.end());
    std::vector<Count> counts;
    for (auto id : ids) {
        if (counts.empty() || counts.back().id != id)
            counts.push_back({ id, 0 });
        if (other_shorter)
            ++counts.back().available;
    }
    auto find = [&](docx::BlockId id) -> Count* {
        auto found = std::lower_bound(counts.begin(), counts.end(), id, [](Count const& count, docx::BlockId key) { return count.id < key; });
        return found != counts.end() && found->id == id ? &*found : nullptr;
    };
    if (!other_shorter) {
        for (auto id : other) {
            if (auto* count = find(id))
                ++count->available;
        }
    }
    std::vector<uint64_t> positions;
    for (size_t i = 0; i < side.size(); ++i) {
        auto* count = find(side[i]);
        if (count && count->available > 0)
            --count->available;
        else
            positions.push_back(offset + i);
    }
    return positions;
}

}

// The blocks before and after the ids differ stand as they were.
std::pair<std::vector<uint64_t>, std::vector<uint64_t>> inserted_and_removed(StoryPicture const& before_picture, StoryPicture const& after_picture)
{
    std::span<docx::BlockId const> before = before_picture.block_ids;
    std::span<docx::BlockId const> after = after_picture.block_ids;
    size_t const shorter = std::min(before.size(), after.size());
    size_t head = 0;
    while (head < shorter && before[head] == after[head])
        ++head;
    size_t tail = 0;
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    auto const old_middle = before.subspan(head, before.size() - head - tail);
    auto const new_middle = after.subspan(head, after.size() - head - tail);
    size_t const offset = before_picture.first + head;
    return { unmatched(new_middle, old_middle, offset), unmatched(old_middle, new_middle, offset) };
}

namespace {

bool opens_new_story(cursor::EditOp const& op)
{
    return op.get<edit::InsertComment>() || op.get<edit::InsertFootnote>() || op.get<edit::InsertEndnote>() || op.get<edit::EditHeader>()
        || op.get<edit::EditFooter>();
}

// Whether an edit changes nothing but the paragraph it is made in, when it starts and ends there.
bool stays_in_paragraph(cursor::EditOp const& op)
{
    auto plain = [](std::string_view text) { return text.find_first_of("\r\n\f\v") == std::string_view::npos; };
    if (auto const* insert = op.get<edit::InsertText>())
        return plain(insert->text);
    if (auto const* insert = op.get<edit::InsertStyledText>())
        return plain(insert->text);
    return op.get<edit::InsertTab>() || op.get<edit::InsertLineBreak>();
}

// Whether an edit sets section properties or settings.
bool changes_page_setup(cursor::EditOp const& op)
{
    auto const* properties = op.get<edit::SetProperties>();
    return properties && (properties->change.kind() == cursor::PropertyChange::Kind::Section || properties->change.kind() == cursor::PropertyChange::Kind::Settings);
}

// Whether a formatting change names a character or paragraph style: the styles of every
// block it reaches change.
bool changes_style(cursor::PropertyChange const& change)
{
    switch (change.kind()) {
    case cursor::PropertyChange::Kind::Run:
        return change.run_format_patch().style.changes_anything();
    case cursor::PropertyChange::Kind::Paragraph:
        return change.paragraph_format_patch().style.changes_anything();
    default:
        return false;
    }
}

}

namespace {

// Whether an edit changes styles or reaches blocks its target does not name.
bool reaches_anywhere(cursor::EditOp const& op)
{
    // The hyperlink character style may be all its paragraph had.
    if (op.get<edit::RemoveHyperlink>())
        return true;
    if (auto const* properties = op.get<edit::SetProperties>(); properties && changes_style(properties->change))
        return true;
    // A batch's requests stand anywhere in the document (replace all, an assistant's edits).
    return op.get<edit::Batch>();
}

// Whether an edit can move page breaks or change what pages hold besides their body: pages,
// sections, notes, comments, headers and footers.
bool changes_pagination(cursor::EditOp const& op)
{
    return op.get<edit::InsertPageBreak>() || op.get<edit::InsertSectionBreak>() || op.get<edit::InsertComment>() || op.get<edit::DeleteComment>()
        || op.get<edit::InsertFootnote>() || op.get<edit::InsertEndnote>() || op.get<edit::EditHeader>() || op.get<edit::EditFooter>();
}

}

namespace {

rendering::EditSummary summarise(OpenDocument const& document, cursor::EditRequest const& request, std::optional<EditTarget> const& result, StoryPicture const& before, StoryPicture const& after)
{
    rendering::EditSummary summary;
    docx::Docx const& model = document.docx;
    Cursor const& start = request.target.start();
    if (auto reference = reference_block(start, model)) {
        summary.changed.push_back(*reference);
        return summary;
    }
    Cursor const& result_end = result ? result->end() : request.target.end();
    Cursor first = std::min(start, result_end);
    Cursor last = std::max(start, result_end);
    // Blocks between the two ends in the start's story; an end in another story (a new
    // comment's) counts as the start's own block.
    uint64_t from = first.path.offsets[0];
    uint64_t to = last.container == first.container ? last.path.offsets[0] : from;
    if (first.container != start.container) {
        from = start.path.offsets[0];
        to = from;
    }
    for (uint64_t index = from; index <= to && index < after.story_size; ++index)
        summary.changed.push_back(location(start, model, index));
    auto const [inserted, removed] = inserted_and_removed(before, after);
    // The blocks the request's range held before the edit, wherever they stand after it: a
    // block put in before them (a table at the range's start) moves them on.
    if (Cursor const& end = request.target.end(); end.container == start.container && first.container == start.container) {
        uint64_t const low = std::min(start.path.offsets[0], end.path.offsets[0]);
        uint64_t const high = std::max(start.path.offsets[0], end.path.offsets[0]);
        std::vector<docx::BlockId> held;
        for (uint64_t index = low; index <= high && index < before.story_size; ++index) {
            if (auto const id = before.id_at(index); id != 0)
                held.push_back(id);
        }
        std::sort(held.begin(), held.end());
        // Past the after window stand blocks from past the range: none of them was held.
        uint64_t const reach = std::min<uint64_t>(after.story_size, high + 1 + inserted.size());
        for (uint64_t index = low; index < reach; ++index) {
            if ((index < from || index > to) && std::binary_search(held.begin(), held.end(), after.id_at(index)))
                summary.changed.push_back(location(start, model, index));
        }
    }
    // Every block of one story: its location is made once.
    auto const story = location(start, model, 0);
    auto located = [&](uint64_t index) {
        auto at = story;
        at.index = index;
        return at;
    };
    summary.inserted.reserve(inserted.size());
    for (uint64_t index : inserted)
        summary.inserted.push_back(located(index));
    summary.removed.reserve(removed.size());
    for (uint64_t index : removed)
        summary.removed.push_back(located(index));
    // Typing in a paragraph nested in a table or a content control touches that paragraph only.
    if (summary.changed.size() == 1 && summary.inserted.empty() && summary.removed.empty() && start.path.depth > 0 && stays_in_paragraph(request.op)
        && start.same_paragraph(request.target.end()) && start.same_paragraph(result_end)) {
        auto const used = start.path.used();
        summary.changed.front().within.assign(used.begin() + 1, used.end());
    }
    if (opens_new_story(request.op) && result && result->end().container != start.container)
        summary.inserted.push_back(location(result->end(), model, result->end().path.offsets[0]));
    return summary;
}

}

namespace {

// The picture of the blocks from `first` up to `end` (past the end: to the story's end).
StoryPicture picture_of(docx::Docx const& model, Cursor const& start, uint64_t first, uint64_t end)
{
    StoryPicture picture;
    auto const* elements = cursor::story_elements(start, model);
    if (!elements)
        return picture;
    picture.story_size = elements->size();
    picture.first = std::min<uint64_t>(first, picture.story_size);
    end = std::clamp<uint64_t>(end, picture.first, picture.story_size);
    if (picture.first > 0)
        picture.before_window = block_id_of((*elements)[picture.first - 1]);
    if (end < picture.story_size)
        picture.after_window = block_id_of((*elements)[end]);
    picture.block_ids.reserve(end - picture.first);
    for (uint64_t index = picture.first; index < end; ++index) {
        auto const& element = (*elements)[index];
        picture.block_ids.push_back(block_id_of(element));
        picture.section_ends += docx::ends_section(element) ? 1 : 0;
    }
    return picture;
}

}

StoryPicture story_picture(docx::Docx const& model, Cursor const& start, uint64_t first, uint64_t last)
{
    return picture_of(model, start, first, last == UINT64_MAX ? UINT64_MAX : last + 1);
}

namespace {

// The blocks an edit at a target can put in, take out or join stand around it: from the
// block before its first to the one after its last (a join with either neighbour), and a
// margin beyond. A target whose ends lie in two stories takes its whole story.
constexpr uint64_t window_margin = 2;

struct PictureWindow {
    uint64_t first { 0 };
    uint64_t last { UINT64_MAX };
};

PictureWindow window_around(EditTarget const& target)
{
    Cursor const& start = target.start();
    Cursor const& end = target.end();
    if (end.container != start.container)
        return {};
    uint64_t const low = std::min(start.path.offsets[0], end.path.offsets[0]);
    uint64_t const high = std::max(start.path.offsets[0], end.path.offsets[0]);
    return { low > window_margin ? low - window_margin : 0, high + window_margin };
}

// The picture after the edit, over the blocks of `before` with those the edit added or took
// away; nothing when the edit reached past the window (a block just outside it is another, or
// it took out more blocks than the window held), so that the two do not tell what it did.
std::optional<StoryPicture> picture_after(docx::Docx const& model, Cursor const& start, StoryPicture const& before)
{
    auto const* elements = cursor::story_elements(start, model);
    int64_t const size = elements ? static_cast<int64_t>(elements->size()) : 0;
    int64_t const end = static_cast<int64_t>(before.first + before.block_ids.size()) + size - static_cast<int64_t>(before.story_size);
    if (end < static_cast<int64_t>(before.first))
        return std::nullopt;
    StoryPicture after = picture_of(model, start, before.first, static_cast<uint64_t>(end));
    if (after.before_window != before.before_window || after.after_window != before.after_window)
        return std::nullopt;
    return after;
}

}

namespace {

// Editing a header or footer: the caret goes to the start of the header or footer of the page
// it is on, which the view is to show; on no page it stays.
std::optional<EditTarget> enter_header_footer(OpenDocument& document, cursor::EditOp const& op)
{
    bool const header = op.get<edit::EditHeader>();
    if (!header && !op.get<edit::EditFooter>())
        return std::nullopt;
    auto page = document.canvas.page_of_pointer(document.cursor);
    if (!page)
        return std::nullopt;
    auto const& pages = document.canvas.pages();
    auto const place = *page >= 1 && *page <= pages.size() && pages[*page - 1]->section_first ? docx::PageInSection::First : docx::PageInSection::Later;
    auto on_page = cursor::HeaderFooterRef::on_page(*page, place);
    Cursor start = Cursor::start_of(header ? cursor::Story::header(on_page) : cursor::Story::footer(on_page), document.cursor.section_i);
    document.select(EditTarget::caret(start));
    return EditTarget::caret(std::move(start));
}

// The run properties kept for the caret belong to the one position they were kept at: text
// typed there carries them on to the caret after it, a toggle or a font change at that caret
// keeps them (a font change at a caret is kept for it), and every other edit drops them, a
// range's formatting included.
void follow_pending(Editor& editor, OpenDocument const& document, cursor::EditRequest const& request)
{
    bool const at_caret = !request.target.is_range();
    bool const at_pending = at_caret && editor.pending_run_properties && editor.pending_caret == request.target.first;
    auto const& op = request.op;
    if (at_pending && (op.get<edit::InsertStyledText>() || op.get<edit::InsertText>() || op.get<edit::ToggleRunProperties>())) {
        editor.pending_caret = document.cursor;
        return;
    }
    auto const* change = op.get<edit::SetProperties>();
    if (at_caret && change && change->change.kind() == cursor::PropertyChange::Kind::Run) {
        docx::RPr kept = at_pending ? cursor::values::clone(*editor.pending_run_properties)
            : editor.formatting.run                  ? cursor::values::clone(*editor.formatting.run)
                                                     : docx::RPr {};
        change->change.run_format_patch().apply_to(kept);
        editor.pending_run_properties = std::move(kept);
        editor.pending_caret = document.cursor;
        return;
    }
    if (at_pending && change)
        return;
    editor.drop_pending();
}

// After a range edit, the formatting at the range's later end; after a formatting request,
// at the caret. Whether it was computed comes back.
bool note_formatting(Editor& editor, OpenDocument const& document, cursor::EditRequest const& request)
{
    std::optional<Cursor> at;
    if (request.op.get<edit::SetProperties>() || (request.target.is_range() && request.op.get<edit::ToggleRunProperties>()))
        at = document.cursor;
    else if (request.target.is_range())
        at = request.target.end();
    if (at) {
        editor.formatting = cursor::cursor_formatting(*at, document.docx);
        editor.caret_run_properties.reset();
        if (editor.formatting.run)
            editor.caret_run_properties = cursor::values::clone(*editor.formatting.run);
        editor.formatting_caret = *at;
        editor.formatting_document = &document;
    }
    follow_pending(editor, document, request);
    return at.has_value();
}

}

namespace {

// The body blocks whose marks took new ids or went named as changed, whole; false when they
// cannot be told by their indices (the edit also put blocks in or took them out, or marks of
// another story changed): the layout then starts again.
bool name_blocks_of_changed_marks(rendering::EditSummary& summary, cursor::MarkWatch const& marks, Cursor const& start, docx::Docx const& model)
{
    auto in_body = [](rendering::BlockLocation const& location) { return location.story == StoryKind::Body; };
    if (marks.other_stories() || std::ranges::any_of(summary.inserted, in_body) || std::ranges::any_of(summary.removed, in_body))
        return false;
    auto const blocks = marks.body_blocks();
    size_t const body = model.document.body.children.size();
    for (uint64_t index : blocks) {
        if (index >= body)
            return false;
        summary.changed.push_back(rendering::BlockLocation { StoryKind::Body, {}, start.container.kind == StoryKind::Body ? start.section_i : 0, index });
    }
    return true;
}

// Applies a request to the model through the tape: the caret and selection go to its result,
// and the layout takes the summary of what it did. The summary comes back for the defined
// terms to be found again in the blocks it touched.
rendering::EditSummary apply_to_model(OpenDocument& document, cursor::EditRequest const& request, cursor::Identity const& identity, cursor::DecisionTape& tape,
    bool ends_large_paste, uint64_t blocks_to_come, std::optional<EditTarget>& result)
{
    // Blocks anywhere or positions from outside: the layout starts again, whatever blocks the
    // edit touched.
    bool const anywhere = reaches_anywhere(request.op) || request.explicit_position;
    auto const window = window_around(request.target);
    std::optional<StoryPicture> before;
    if (!anywhere)
        before = story_picture(document.docx, request.target.start(), window.first, window.last);

    // A piece of a paste with more to come makes room for every block the paste puts in.
    if (blocks_to_come)
        cursor::make_room_for_blocks(document.docx, request.target.start(), blocks_to_come + pasted_blocks(request.op));

    size_t const style_entries = document.docx.styles.children.size();
    // A comment or note put in or taken out before others gives theirs new ids, and a comment
    // taken out takes its marks with it, in blocks the edit did not otherwise touch.
    cursor::MarkWatch marks;
    result = apply_request(document.docx, request, identity, tape);
    document::inject_fault(document::GuardedWork::Edit, document.file_name);
    if (result)
        document.select(*result);

    // What the edit did, for the layout to work out what of it still holds. A style the edit
    // added (the first link's character style) is missing from the layout's styled copy.
    std::optional<StoryPicture> after;
    if (before)
        after = picture_after(document.docx, request.target.start(), *before);
    rendering::EditSummary summary;
    if (before && after)
        summary = summarise(document, request, result, *before, *after);
    summary.styles_or_anywhere = anywhere || !after || document.docx.styles.children.size() != style_entries;
    if (marks.any() && !summary.styles_or_anywhere)
        summary.styles_or_anywhere = !name_blocks_of_changed_marks(summary, marks, request.target.start(), document.docx);
    summary.sections_changed = before && after && before->section_ends != after->section_ends;
    summary.page_setup_changed = changes_page_setup(request.op);
    summary.pagination_changed = summary.page_setup_changed || changes_pagination(request.op);
    summary.ends_large_paste = ends_large_paste;
    summary.blocks_to_come = blocks_to_come;
    auto term_summary = term_edit_of(summary);
    if (!document.layout) {
        if (summary.lays_out_everything())
            document.reset_layout();
    } else if (rendering::EditApplier::take(*document.layout, document.docx, std::move(summary)) == rendering::EditTaken::Reset) {
        document.reset_layout();
    } else {
        document.needs_redraw = true;
    }
    return term_summary;
}

// Edits that left the model as it was: Delete or Backspace at a caret with nothing to take
// (the start of a paragraph after a table, the end of the last one), which gives no result, or
// over a range whose ends lie in different stories or at different depths (from a paragraph
// into a table cell), which removes nothing; and a section break the caret's place cannot take
// (a table cell), which gives the caret back unchanged.
bool changed_nothing(cursor::EditRequest const& request, std::optional<EditTarget> const& result)
{
    auto const& target = request.target;
    bool const deletes = request.op.get<edit::DeleteForward>() || request.op.get<edit::DeleteBackward>();
    if (target.is_range())
        return deletes && (target.first.container != target.second.container || target.first.path.depth != target.second.path.depth);
    if (deletes)
        return !result;
    return request.op.get<edit::InsertSectionBreak>() && result && !result->is_range() && result->first == target.first;
}

ApplyOutcome apply_transaction(Editor& editor, OpenDocument& document, cursor::EditRequest request, EditSource source, rendering::MonotonicTime now, uint64_t blocks_to_come)
{
    if (!request.target.is_range() && !request.explicit_position)
        request.target.first = document.cursor;

    History& history = base_snapshot(document);
    bool const typing = source == EditSource::Typing;
    bool const joins_previous = (typing && history.continues_typing(request.target, now)) || source == EditSource::PastePiece || source == EditSource::LastPastePiece
        || source == EditSource::JoinsPrevious;
    auto const count_before = history.change_count();
    auto tape = cursor::DecisionTape::recording();
    std::optional<EditTarget> result;
    bool const last_piece = source == EditSource::LastPastePiece;
    auto const term_summary = apply_to_model(document, request, editor.identity, tape, last_piece, last_piece ? 0 : blocks_to_come, result);
    editor.scroll_target = enter_header_footer(document, request.op);
    // No undo step and no change for an edit that changed nothing.
    if (changed_nothing(request, result))
        return ApplyOutcome::Applied;
    bool const formatting_noted = note_formatting(editor, document, request);

    EditTarget applied_to = request.target;
    std::optional<rendering::MonotonicTime> typed_at;
    if (typing)
        typed_at = now;
    history.record(HistoryEntry { applied_to, std::move(request), editor.identity, std::move(tape).take(), typed_at, joins_previous });
    history.set_latest_selection(cursor::target_of(document.selection, document.cursor));
    if (formatting_noted)
        editor.formatting_change_count = history.change_count();
    note_term_edit(document, count_before, term_summary);
    return ApplyOutcome::Applied;
}

// The recorded entry at the history's position applied again to the model, which stands at
// that position, as its first application did; the history moves one entry on.
void redo_entry(OpenDocument& document, bool ends_large_paste, uint64_t blocks_to_come)
{
    History& history = *document.history;
    HistoryEntry const& entry = history.entries()[history.position()];
    auto const count_before = history.change_count();
    auto tape = cursor::DecisionTape::replaying(entry.decisions);
    std::optional<EditTarget> result;
    auto const term_summary = apply_to_model(document, entry.request, entry.identity, tape, ends_large_paste, blocks_to_come, result);
    history.forward_one();
    // The caret stands where a redo rebuilt from the base leaves it: where the next entry was
    // made, or at the end the latest selection.
    if (history.position() < history.entries().size())
        document.select(history.entries()[history.position()].selection);
    else if (auto const& latest = history.latest_selection())
        document.select(*latest);
    note_term_edit(document, count_before, term_summary);
}

// After a transaction that failed half way: the model put back as the history holds it, and
// when even that fails the document takes no more edits.
void restore_after_failure(Editor& editor, OpenDocument& document, EditTarget const& selection_before)
{
    auto restored = document::guarded(document::GuardedWork::Edit, document.file_name, [&] {
        if (!document.history)
            return;
        auto const& history = *document.history;
        // Before its first edit a history holds no selection: the one before this edit stays.
        auto state = history.state_at();
        document.restore(state ? std::move(*state) : HistoryState { history.replayed(history.position()), selection_before });
    });
    if (restored.is_error()) {
        document.read_only = true;
        document.reset_layout();
        editor.failures.push_back(restored.error().chain());
    }
}

}

ApplyOutcome apply_locked(Editor& editor, OpenDocument& document, cursor::EditRequest request, EditSource source, rendering::MonotonicTime now, uint64_t blocks_to_come)
{
    if (document.read_only)
        return ApplyOutcome::ReadOnly;
    ApplyOutcome outcome = ApplyOutcome::Applied;
    auto const selection_before = cursor::target_of(document.selection, document.cursor);
    auto applied = document::guarded(document::GuardedWork::Edit, document.file_name, [&] { outcome = apply_transaction(editor, document, std::move(request), source, now, blocks_to_come); });
    if (!applied.is_error())
        return outcome;
    editor.failures.push_back(applied.error().chain());
    restore_after_failure(editor, document, selection_before);
    return ApplyOutcome::Failed;
}

ApplyOutcome redo_entry_locked(Editor& editor, OpenDocument& document, bool ends_large_paste, uint64_t blocks_to_come)
{
    if (document.read_only)
        return ApplyOutcome::ReadOnly;
    auto const selection_before = cursor::target_of(document.selection, document.cursor);
    auto applied = document::guarded(document::GuardedWork::Edit, document.file_name, [&] { redo_entry(document, ends_large_paste, blocks_to_come); });
    if (!applied.is_error())
        return ApplyOutcome::Applied;
    editor.failures.push_back(applied.error().chain());
    restore_after_failure(editor, document, selection_before);
    return ApplyOutcome::Failed;
}

void undo(OpenDocument& document)
{
    History& history = base_snapshot(document);
    if (!history.step_back())
        return;
    if (auto state = history.state_at())
        document.restore_edited(std::move(*state));
}

void redo(OpenDocument& document)
{
    History& history = base_snapshot(document);
    // The model stands at the history's position: the step's entries go in as they first did,
    // with no replay from the base.
    if (size_t const end = history.step_end(); !document.read_only && end > history.position()) {
        auto applied = document::guarded(document::GuardedWork::Edit, document.file_name, [&] {
            while (history.position() < end)
                redo_entry(document, false, 0);
        });
        if (!applied.is_error())
            return;
        // Half applied: the model the replay gives.
    }
    history.step_forward();
    if (auto state = history.state_at())
        document.restore_edited(std::move(*state));
}

namespace {

// Toggles a property of the caret's run properties: off (absent) when present, else on as
// `on()` makes it.
template<typename Make>
void toggle_property(docx::RPr& properties, docx::Kind kind, Make const& on)
{
    if (docx::last_child(properties.children, kind))
        properties.remove_children(kind);
    else
        properties.set_child(on());
}

// A toggle with its complex-script form: both on when the plain one is absent, else both off.
void toggle_pair(docx::RPr& properties, docx::Kind plain, docx::Kind complex_script)
{
    if (docx::last_child(properties.children, plain)) {
        properties.remove_children(plain);
        properties.remove_children(complex_script);
    } else {
        properties.set_child(cursor::values::toggle(plain));
        properties.set_child(cursor::values::toggle(complex_script));
    }
}

void toggle_pending(docx::RPr& pending, docx::RPr const& given)
{
    using docx::Kind;
    if (given.b())
        toggle_pair(pending, Kind::B, Kind::BCs);
    if (given.i())
        toggle_pair(pending, Kind::I, Kind::ICs);
    if (given.u())
        toggle_property(pending, Kind::U, [] { return docx::parse_fixed_element("<w:u w:val=\"single\"/>"); });
    if (given.strike())
        toggle_property(pending, Kind::Strike, [] { return cursor::values::toggle(Kind::Strike); });
    if (given.dstrike())
        toggle_property(pending, Kind::Dstrike, [] { return cursor::values::toggle(Kind::Dstrike); });
    if (auto const* highlight = docx::last_child(given.children, Kind::Highlight))
        toggle_property(pending, Kind::Highlight, [&] { return highlight->clone(); });
    if (auto const* alignment = docx::last_child(given.children, Kind::VertAlign))
        toggle_property(pending, Kind::VertAlign, [&] { return alignment->clone(); });
}

}

void Editor::refresh_formatting(DocumentHandle const& handle)
{
    auto document = handle.read();
    cursor::Selection const& selection = document->selection;
    Cursor const& at = document->selection.active ? std::min(selection.primary, selection.secondary) : document->cursor;
    // Of a selection, the look of its first character, not of the text before it.
    toolbar_formatting = cursor::cursor_formatting(at, document->docx, document->selection.active ? cursor::CharacterSide::After : cursor::CharacterSide::Before);
}

void Editor::queue_formatting(DocumentHandle const& handle)
{
    if (!toolbar_formatting)
        return;
    auto document = handle.read();
    bool queued = false;
    if (auto const& paragraph = toolbar_formatting->paragraph) {
        queue_operation(handle, *document, cursor::EditOp(edit::SetProperties { cursor::PropertyChange::paragraph(cursor::values::clone(*paragraph)) }));
        queued = true;
    }
    if (auto const& run = toolbar_formatting->run)
        queue_operation(handle, *document, cursor::EditOp(edit::SetProperties { cursor::PropertyChange::run(cursor::values::clone(*run)) }), queued ? EditSource::JoinsPrevious : EditSource::Command);
}

void Editor::queue_run_formatting(DocumentHandle const& handle, docx::RPr const& given)
{
    // The toggle belongs to the caret the text typed before it leaves (and its selection):
    // that text goes in first, however fast the keys came.
    drain();
    queue_operation(handle, cursor::EditOp(edit::ToggleRunProperties { docx::Element::make<docx::RPr>(cursor::values::clone(given)) }));
    Cursor caret;
    std::optional<docx::RPr> at_caret;
    {
        auto document = handle.read();
        if (document->selection.active)
            return;
        caret = document->cursor;
        if (!pending_for(caret, false)) {
            if (auto const* paragraph = cursor::paragraph_at(caret, document->docx))
                at_caret = cursor::run_properties_at(*paragraph, caret.text_offset(), cursor::CharacterSide::Before);
        }
    }
    // The first toggle at a caret starts from the formatting there: only the toggled property
    // changes for the text typed next.
    if (!pending_run_properties) {
        pending_run_properties = at_caret ? std::move(*at_caret) : docx::RPr {};
        pending_caret = caret;
    }
    toggle_pending(*pending_run_properties, given);
}

std::optional<docx::RPr> const& Editor::pending_for(Cursor const& caret, bool range_selected)
{
    if (pending_run_properties && (range_selected || pending_caret != caret))
        drop_pending();
    return pending_run_properties;
}

void Editor::drop_pending()
{
    pending_run_properties.reset();
    pending_caret.reset();
}

}
