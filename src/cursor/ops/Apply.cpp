#include "cursor/EditOp.h"

#include "cursor/DecisionTape.h"
#include "cursor/ops/Comments.h"
#include "cursor/ops/Delete.h"
#include "cursor/ops/FormatOps.h"
#include "cursor/ops/Hyperlinks.h"
#include "cursor/ops/Insert.h"
#include "cursor/ops/Notes.h"
#include "cursor/ops/Paste.h"
#include "cursor/ops/Sections.h"
#include "cursor/ops/Tables.h"
#include "cursor/ops/Text.h"
#include "cursor/ModelValues.h"
#include "docx/parts/Sections.h"

namespace quarvel::cursor {

namespace {

template<class... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};
template<class... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

std::optional<docx::RPr> run_properties_of(std::optional<docx::Element> const& element)
{
    if (!element || !element->as<docx::RPr>())
        return std::nullopt;
    return values::clone(*element->as<docx::RPr>());
}

// The own properties of the first removed run that has some.
std::optional<docx::RPr> first_removed_properties(docx::ElementList const& removed)
{
    std::vector<docx::Element const*> stack;
    for (auto it = removed.rbegin(); it != removed.rend(); ++it)
        stack.push_back(&*it);
    while (!stack.empty()) {
        auto const* element = stack.back();
        stack.pop_back();
        if (auto const* run = element->as<docx::R>()) {
            if (run->rpr())
                return values::clone(*run->rpr());
            continue;
        }
        if (auto children = element->children()) {
            for (auto it = children->rbegin(); it != children->rend(); ++it)
                stack.push_back(&*it);
        }
    }
    return std::nullopt;
}

void apply_properties(docx::Docx& document, PropertyChange const& change, Cursor const& first, Cursor const& second)
{
    switch (change.kind()) {
    case PropertyChange::Kind::Run:
        apply_run_format(document, change.run_format_patch(), first, second);
        return;
    case PropertyChange::Kind::Paragraph:
        if (first == second)
            apply_paragraph_format(document, change.paragraph_format_patch(), first);
        else
            apply_paragraph_format_range(document, change.paragraph_format_patch(), first, second);
        return;
    case PropertyChange::Kind::Section: {
        auto patch = change.section_format_patch();
        uint64_t low = std::min(first.section_i, second.section_i);
        uint64_t high = std::max(first.section_i, second.section_i);
        uint64_t const last = std::max<uint64_t>(docx::document_sections(document).size(), 1) - 1;
        if (change.section_scope() == SectionScope::WholeDocument)
            low = 0;
        if (change.section_scope() != SectionScope::Target)
            high = last;
        for (uint64_t n = low; n <= high; ++n)
            apply_section_format(document, patch, n);
        return;
    }
    case PropertyChange::Kind::Settings:
        apply_settings_change(document, *change.settings_record());
        return;
    }
}

// Whether the caret stands at the very start of its section's first paragraph.
bool starts_its_section(docx::Docx const& document, Cursor const& caret)
{
    if (caret.container.kind != StoryKind::Body || caret.path.depth != 0 || caret.text_offset() != 0)
        return false;
    uint32_t const index = caret.path.offsets[0];
    if (index == 0)
        return true;
    auto const* elements = story_elements(caret, document);
    return elements && index - 1 < elements->size() && docx::ends_section((*elements)[index - 1]);
}

// A change from the caret on starts a section there (unless one starts there already): gives
// the start of that section, or nothing for any other change.
std::optional<Cursor> section_start_for(docx::Docx& document, PropertyChange const& change, Cursor const& caret)
{
    if (change.kind() != PropertyChange::Kind::Section || change.section_scope() != SectionScope::FromCaret)
        return std::nullopt;
    if (starts_its_section(document, caret))
        return caret;
    return insert_section_break(document, caret);
}

// Where the last request left its caret: the selection from before the batch may point at text
// the batch changed.
std::optional<Cursor> apply_batch(edit::Batch& batch, docx::Docx& document, Identity const& identity, DecisionTape& tape)
{
    std::optional<Cursor> last;
    for (auto& request : batch.requests) {
        if (request.target.is_range()) {
            Cursor first = request.target.first;
            Cursor second = request.target.second;
            if (auto result = EditOp::apply_to_range(std::move(request), document, first, second, identity, tape))
                last = result->end();
        } else if (auto result = EditOp::apply_at_caret(std::move(request.op), document, request.target.first, identity, tape)) {
            last = *result;
        }
    }
    return last;
}

}

std::optional<Cursor> EditOp::apply_at_caret(EditOp op, docx::Docx& document, Cursor caret, Identity identity, DecisionTape& tape)
{
    using Result = std::optional<Cursor>;
    return std::visit(Overloaded {
                          [&](edit::InsertText& e) -> Result { return insert_text(document, e.text, std::nullopt, caret); },
                          [&](edit::PasteHtml& e) -> Result {
                              if (!e.html)
                                  return std::nullopt;
                              return paste_html(document, *e.html, e.text, caret);
                          },
                          [&](edit::InsertStyledText& e) -> Result { return insert_text(document, e.text, run_properties_of(e.run_properties), caret); },
                          [&](edit::SplitParagraph&) -> Result { return split_paragraph(document, caret); },
                          [&](edit::InsertPageBreak&) -> Result { return insert_page_break(document, caret); },
                          [&](edit::InsertSectionBreak&) -> Result { return insert_section_break(document, caret); },
                          [&](edit::InsertHyperlink& e) -> Result { return insert_hyperlink(document, e.text, e.address, caret); },
                          [&](edit::EditHyperlink& e) -> Result { return edit_hyperlink(document, caret, e.text, e.address); },
                          [&](edit::RemoveHyperlink&) -> Result { return remove_hyperlink(document, caret); },
                          [&](edit::InsertTable& e) -> Result { return insert_table(document, e.rows, e.columns, caret); },
                          [&](edit::DeleteTable&) -> Result { return delete_enclosing(document, caret, EnclosingKind::Table); },
                          [&](edit::DeleteTableRow&) -> Result { return delete_enclosing(document, caret, EnclosingKind::Row); },
                          [&](edit::ResizeTableColumn& e) -> Result {
                              resize_table_column(document, e.pointer, e.delta);
                              return std::nullopt;
                          },
                          [&](edit::SetTableRowHeight& e) -> Result {
                              set_table_row_height(document, e.pointer, e.height);
                              return std::nullopt;
                          },
                          [&](edit::InsertComment&) -> Result { return insert_comment(document, caret, identity, tape.comment_date(comment_date_now)).cursor; },
                          [&](edit::DeleteComment&) -> Result { return delete_comment(document, caret); },
                          [&](edit::InsertFootnote&) -> Result { return insert_footnote(document, caret); },
                          [&](edit::InsertEndnote&) -> Result { return insert_endnote(document, caret); },
                          [&](edit::EditHeader&) -> Result {
                              create_header_footer_parts(document, caret);
                              return std::nullopt;
                          },
                          [&](edit::EditFooter&) -> Result {
                              create_header_footer_parts(document, caret);
                              return std::nullopt;
                          },
                          [&](edit::DeleteForward&) -> Result { return delete_forward(document, caret); },
                          [&](edit::DeleteBackward&) -> Result { return delete_backward(document, caret); },
                          [&](edit::InsertLineBreak&) -> Result {
                              if (!paragraph_at(caret, document))
                                  return std::nullopt;
                              return insert_text_at_cursor(document, "\n", std::nullopt, caret);
                          },
                          [&](edit::InsertTab&) -> Result { return insert_tab(document, caret); },
                          [&](edit::ToggleRunProperties& e) -> Result {
                              if (auto const* requested = e.run_properties.as<docx::RPr>())
                                  toggle_run_properties(document, *requested, caret, tape);
                              return std::nullopt;
                          },
                          [&](edit::SetProperties& e) -> Result {
                              if (auto from = section_start_for(document, e.change, caret)) {
                                  apply_properties(document, e.change, *from, *from);
                                  return *from;
                              }
                              apply_properties(document, e.change, caret, caret);
                              return std::nullopt;
                          },
                          [&](edit::Batch& e) -> Result { return apply_batch(e, document, identity, tape); },
                      },
        op.payload());
}

std::optional<EditTarget> EditOp::apply_to_range(EditRequest request, docx::Docx& document, Cursor first, Cursor second, Identity identity, DecisionTape& tape)
{
    EditOp& op = request.op;
    auto& payload = op.payload();
    if (std::holds_alternative<edit::ResizeTableColumn>(payload) || std::holds_alternative<edit::SetTableRowHeight>(payload)) {
        apply_at_caret(std::move(op), document, first, std::move(identity), tape);
        return std::nullopt;
    }
    if (auto* toggle = std::get_if<edit::ToggleRunProperties>(&payload)) {
        if (auto const* requested = toggle->run_properties.as<docx::RPr>())
            apply_run_format(document, tape.toggle_patch([&] { return decide_toggle(document, *requested, first, second); }), first, second);
        return EditTarget::range(first, second);
    }
    if (auto* change = std::get_if<edit::SetProperties>(&payload)) {
        if (auto from = section_start_for(document, change->change, second < first ? second : first)) {
            apply_properties(document, change->change, *from, *from);
            return EditTarget::caret(*from);
        }
        apply_properties(document, change->change, first, second);
        return EditTarget::range(first, second);
    }
    Cursor const start = second < first ? second : first;
    Cursor const end = second < first ? first : second;
    if (std::holds_alternative<edit::InsertComment>(payload))
        return EditTarget::caret(insert_comment_over_range(document, start, end, identity, tape.comment_date(comment_date_now)));
    docx::ElementList removed = remove_range(document, start, end);
    if (auto* styled = std::get_if<edit::InsertStyledText>(&payload); styled && !styled->run_properties) {
        if (auto properties = first_removed_properties(removed))
            styled->run_properties = docx::Element::make<docx::RPr>(std::move(*properties));
    }
    if (std::holds_alternative<edit::DeleteForward>(payload) || std::holds_alternative<edit::DeleteBackward>(payload)) {
        Cursor caret = start;
        if (!start.is_after_character && start.char_i > 0) {
            --caret.char_i;
            caret.is_after_character = true;
        }
        return EditTarget::caret(caret);
    }
    auto result = apply_at_caret(std::move(op), document, start, std::move(identity), tape);
    if (!result)
        return std::nullopt;
    return EditTarget::caret(*result);
}

}
