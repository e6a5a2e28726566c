#include "document/Editor.h"

#include "document/Appliers.h"
#include "docx/parts/Sections.h"
#include "docx/elements/sdt/Sdt.h"
#include "docx/elements/table/Tbl.h"
#include "rendering/StoryElements.h"

#include <algorithm>
#include <map>

namespace quarvel::document {

using cursor::Cursor;
using cursor::EditTarget;
using cursor::StoryKind;
namespace edit = cursor::edit;

void Editor::queue_operation(DocumentHandle const& handle, cursor::EditOp op)
{
    EditTarget target = [&] {
        auto document = handle.read();
        return cursor::target_of(document->selection, document->cursor);
    }();
    m_queue.push_back(QueuedEdit { handle, cursor::EditRequest(std::move(target), std::move(op)) });
}

void Editor::drain()
{
    while (!m_queue.empty()) {
        QueuedEdit queued = std::move(m_queue.front());
        m_queue.pop_front();
        apply(*this, queued.document, std::move(queued.request));
    }
}

History& base_snapshot(OpenDocument& document)
{
    if (!document.history) {
        if (document.spare_base)
            document.history.emplace(std::move(*document.spare_base));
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

// Positions whose ids have no counterpart on the other side, ids compared as multisets.
std::vector<uint64_t> unmatched(std::vector<docx::BlockId> const& side, std::vector<docx::BlockId> const& other)
{
    std::map<docx::BlockId, size_t> available;
    for (auto id : other)
        ++available[id];
    std::vector<uint64_t> positions;
    for (size_t i = 0; i < side.size(); ++i) {
        auto found = available.find(side[i]);
        if (found != available.end() && found->second > 0)
            --found->second;
        else
            positions.push_back(i);
    }
    return positions;
}

bool opens_new_story(cursor::EditOp const& op)
{
    return op.get<edit::InsertComment>() || op.get<edit::InsertFootnote>() || op.get<edit::InsertEndnote>() || op.get<edit::EditHeader>()
        || op.get<edit::EditFooter>();
}

bool invalidates_frames(cursor::EditOp const& op)
{
    return op.get<edit::InsertPageBreak>() || op.get<edit::InsertSectionBreak>() || op.get<edit::InsertComment>() || op.get<edit::DeleteComment>()
        || op.get<edit::InsertFootnote>() || op.get<edit::InsertEndnote>() || op.get<edit::EditHeader>() || op.get<edit::EditFooter>()
        || op.get<edit::Batch>();
}

void invalidate_from_framed(OpenDocument& document)
{
    if (document.layout) {
        // Back to Numbered: the later stages go with the framed one.
        document.layout->package.invalidate_framed();
    }
}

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
    for (uint64_t index = from; index <= to && index < after.block_ids.size(); ++index)
        summary.changed.push_back(location(start, model, index));
    for (uint64_t index : unmatched(after.block_ids, before.block_ids))
        summary.inserted.push_back(location(start, model, index));
    for (uint64_t index : unmatched(before.block_ids, after.block_ids))
        summary.removed.push_back(location(start, model, index));
    if (opens_new_story(request.op) && result && result->end().container != start.container)
        summary.inserted.push_back(location(result->end(), model, result->end().path.offsets[0]));
    return summary;
}

}

StoryPicture story_picture(docx::Docx const& model, Cursor const& start)
{
    StoryPicture picture;
    picture.section_count = 1 + static_cast<size_t>(std::ranges::count_if(model.document.body.children, docx::ends_section));
    if (auto const* elements = cursor::story_elements(start, model)) {
        picture.block_ids.reserve(elements->size());
        for (auto const& element : *elements)
            picture.block_ids.push_back(block_id_of(element));
    }
    return picture;
}

ApplyOutcome apply(Editor& editor, DocumentHandle const& handle, cursor::EditRequest request)
{
    auto document = handle.write();
    return apply_locked(editor, *document, std::move(request));
}

ApplyOutcome apply_locked(Editor& editor, OpenDocument& document, cursor::EditRequest request)
{
    if (document.read_only)
        return ApplyOutcome::ReadOnly;
    if (!request.target.is_range() && !request.explicit_position)
        request.target.first = document.cursor;
    if (!can_apply(request))
        return ApplyOutcome::NotAvailable;

    History& history = base_snapshot(document);
    StoryPicture const before = story_picture(document.docx, request.target.start());

    auto tape = DecisionTape::recording();
    auto result = apply_request(document.docx, request, editor.identity, tape);

    // Styles or sections changed: nothing of the old layout holds.
    if (document.layout && request.op.get<edit::RemoveHyperlink>())
        document.layout->package.clear_stages();
    if (result)
        document.select(*result);
    if (invalidates_frames(request.op))
        invalidate_from_framed(document);

    StoryPicture const after = story_picture(document.docx, request.target.start());
    if (before.section_count != after.section_count || request.explicit_position) {
        document.reset_layout();
    } else if (document.layout) {
        document.layout->edit_summary = summarise(document, request, result, before, after);
        document.needs_redraw = true;
    }

    EditTarget applied_to = request.target;
    history.record(HistoryEntry { applied_to, std::move(request), editor.identity, std::move(tape).take() });
    history.set_latest_selection(cursor::target_of(document.selection, document.cursor));
    return ApplyOutcome::Applied;
}

void undo(OpenDocument& document)
{
    History& history = base_snapshot(document);
    if (!history.step_back())
        return;
    if (auto state = history.state_at())
        document.restore(std::move(*state));
}

void redo(OpenDocument& document)
{
    History& history = base_snapshot(document);
    history.step_forward();
    if (auto state = history.state_at())
        document.restore(std::move(*state));
}

}
