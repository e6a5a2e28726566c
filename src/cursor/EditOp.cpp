/*
 * Builds, converts and copies the values that describe an edit, without touching a document. A
 * property change holds either a whole property element or a patch, and the format patch getters
 * turn both into a patch, so callers need not tell them apart. Copying an operation visits its
 * payload and picks a copy function by type, recursing through the requests of a batch.
 */
#include "cursor/EditOp.h"

#include "cursor/ModelValues.h"

namespace quarvel::cursor {

PropertyChange PropertyChange::run(docx::RPr properties)
{
    return PropertyChange(Kind::Run, docx::Element::make<docx::RPr>(std::move(properties)));
}

PropertyChange PropertyChange::paragraph(docx::PPr properties)
{
    return PropertyChange(Kind::Paragraph, docx::Element::make<docx::PPr>(std::move(properties)));
}

PropertyChange PropertyChange::section(docx::SectPr properties)
{
    return PropertyChange(Kind::Section, docx::Element::make<docx::SectPr>(std::move(properties)));
}

PropertyChange PropertyChange::settings(docx::Settings settings)
{
    return PropertyChange(Kind::Settings, docx::Element::make<docx::Settings>(std::move(settings)));
}

PropertyChange PropertyChange::run_patch(RunFormatPatch patch)
{
    PropertyChange change(Kind::Run, std::nullopt);
    // With a patch held, m_properties stays empty and run_properties() gives null;
    // run_format_patch() is the getter that covers both forms.
    change.m_run_patch = std::make_shared<RunFormatPatch const>(std::move(patch));
    return change;
}

PropertyChange PropertyChange::paragraph_patch(ParagraphFormatPatch patch)
{
    PropertyChange change(Kind::Paragraph, std::nullopt);
    change.m_paragraph_patch = std::make_shared<ParagraphFormatPatch const>(std::move(patch));
    return change;
}

PropertyChange PropertyChange::section_patch(SectionFormatPatch patch, SectionScope scope)
{
    PropertyChange change(Kind::Section, std::nullopt);
    change.m_section_patch = std::make_shared<SectionFormatPatch const>(std::move(patch));
    // Only this factory sets the scope; changes made by the others keep SectionScope::Target.
    change.m_section_scope = scope;
    return change;
}

RunFormatPatch PropertyChange::run_format_patch() const
{
    // A held patch comes first, then one derived from the full properties. A change of another
    // kind has neither and yields an empty patch.
    if (m_run_patch)
        return m_run_patch->clone();
    if (auto const* properties = run_properties())
        return RunFormatPatch::from_rpr(*properties);
    return {};
}

ParagraphFormatPatch PropertyChange::paragraph_format_patch() const
{
    if (m_paragraph_patch)
        return m_paragraph_patch->clone();
    if (auto const* properties = paragraph_properties())
        return ParagraphFormatPatch::from_ppr(values::clone(*properties));
    return {};
}

SectionFormatPatch PropertyChange::section_format_patch() const
{
    if (m_section_patch)
        return m_section_patch->clone();
    if (auto const* properties = section_properties())
        return SectionFormatPatch::from_sectpr(values::clone(*properties));
    return {};
}

PropertyChange PropertyChange::clone() const
{
    // The property element is copied deeply, while the patch pointers below are shared, which
    // works because they point to const patches.
    PropertyChange copy(m_kind, m_properties ? std::optional(m_properties->clone()) : std::nullopt);
    copy.m_run_patch = m_run_patch;
    copy.m_paragraph_patch = m_paragraph_patch;
    copy.m_section_patch = m_section_patch;
    copy.m_section_scope = m_section_scope;
    return copy;
}

namespace {

std::optional<docx::Element> clone_optional(std::optional<docx::Element> const& element)
{
    if (!element)
        return std::nullopt;
    return element->clone();
}

// Plain payloads copy as they are; those that hold elements or requests copy them explicitly.
template<typename Payload>
Payload clone_payload(Payload const& payload)
{
    // Used for each payload type without an overload of its own below. A new payload that holds an
    // element, a property change or requests needs such an overload, declared before
    // EditOp::clone.
    return payload;
}

edit::InsertStyledText clone_payload(edit::InsertStyledText const& payload)
{
    return edit::InsertStyledText { clone_optional(payload.run_properties), payload.text };
}

edit::ToggleRunProperties clone_payload(edit::ToggleRunProperties const& payload)
{
    return edit::ToggleRunProperties { payload.run_properties.clone() };
}

edit::SetProperties clone_payload(edit::SetProperties const& payload)
{
    return edit::SetProperties { payload.change.clone() };
}

edit::Batch clone_payload(edit::Batch const& payload)
{
    edit::Batch batch;
    batch.requests.reserve(payload.requests.size());
    // Each request clones its own operation, which comes back here for a nested batch, so nesting
    // of any depth is copied in order.
    for (auto const& request : payload.requests)
        batch.requests.push_back(request.clone());
    return batch;
}

}

// kind() is the index of the alternative in the variant, so adding one means raising kind_count,
// and inserting one in the middle shifts the tags after it.
static_assert(std::variant_size_v<EditOp::Payload> == EditOp::kind_count);

EditOp::EditOp(Payload payload)
    : m_payload(std::move(payload))
{
}

EditOp::EditOp(EditOp&&) noexcept = default;
EditOp& EditOp::operator=(EditOp&&) noexcept = default;
EditOp::~EditOp() = default;

EditOp EditOp::clone() const
{
    // Each copy function returns the type it was given, so the clone holds the same alternative
    // and keeps its tag.
    return std::visit([](auto const& payload) { return EditOp(Payload(clone_payload(payload))); }, m_payload);
}

EditTarget target_of(Selection const& selection, Cursor const& caret)
{
    // The ends go in as the selection holds them, unsorted; EditTarget's start() and end() order
    // them when asked. The caret argument is ignored while a selection is active.
    if (selection.active)
        return EditTarget::range(selection.primary, selection.secondary);
    return EditTarget::caret(caret);
}

}
