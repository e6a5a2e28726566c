#pragma once

#include "docx/core/BlockId.h"
#include "docx/core/Element.h"
#include "docx/core/KeptAttributes.h"
#include "docx/core/Kind.h"
#include "docx/elements/fonts/FontKey.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/section/SectPr.h"
#include "docx/elements/settings/Settings.h"

#include <optional>

namespace quarvel::cursor {

// One property of a formatting patch: left as it is, removed, or set to a whole property
// element (which keeps its attributes as written).
class PatchField {
public:
    enum class Action : uint8_t {
        NoChange,
        Remove,
        Set,
    };

    PatchField() = default;
    static PatchField remove() { return PatchField(Action::Remove, std::nullopt); }
    static PatchField set(docx::Element value) { return PatchField(Action::Set, std::move(value)); }

    // A copy, the element set copied by Element::clone.
    PatchField clone() const { return PatchField(m_action, m_value ? std::optional(m_value->clone()) : std::nullopt); }

    Action action() const { return m_action; }
    // The element set; null unless the action is Set.
    docx::Element const* value() const { return m_value ? &*m_value : nullptr; }

    // Applies the field to a property list (a w:rPr's, w:pPr's or w:sectPr's children, through
    // the record's own `set_child` and `remove_children`).
    template<typename Container>
    void apply(Container& record, docx::Kind kind) const
    {
        if (m_action == Action::Set)
            record.set_child(m_value->clone());
        else if (m_action == Action::Remove)
            record.remove_children(kind);
    }

private:
    PatchField(Action action, std::optional<docx::Element> value)
        : m_action(action)
        , m_value(std::move(value))
    {
    }

    Action m_action { Action::NoChange };
    std::optional<docx::Element> m_value;
};

// Character formatting as a patch: property by property no change, remove or set. Every other
// run property (w:szCs, w:kern, w:shd, the effects, ...) is outside it.
struct RunFormatPatch {
#define QUARVEL_RUN_PATCH_FIELD(field, PropertyKind) PatchField field;
#include "cursor/FormatPatchFields.def"

    // Sets what the run properties hold; w:bCs takes the value of w:b and w:iCs that of w:i
    // (the source's own w:bCs and w:iCs are not read). Never removes.
    static RunFormatPatch from_rpr(docx::RPr const&);
    // The toggle of the requested properties against the current ones: bold, italic, strike
    // and double strike switch by the current toggle's value (bold and italic with their
    // complex-script forms), underline by whether the current one underlines, highlight and
    // vertical alignment by presence (set to the requested value when absent).
    static RunFormatPatch toggle(docx::RPr const& current, docx::RPr const& requested);

    void apply_to(docx::RPr&) const;

    RunFormatPatch clone() const
    {
        RunFormatPatch copy;
#define QUARVEL_RUN_PATCH_FIELD(field, PropertyKind) copy.field = field.clone();
#include "cursor/FormatPatchFields.def"
        return copy;
    }
};

// Gives a run without run properties empty ones, then applies the patch.
void apply_format_patch(docx::R&, RunFormatPatch const&);

// Paragraph formatting as a patch: each field no change or set (a paragraph patch never
// removes); toggles are set as "on" or "off".
struct ParagraphFormatPatch {
#define QUARVEL_PARAGRAPH_PATCH_FIELD(field, PropertyKind) PatchField field;
#include "cursor/FormatPatchFields.def"

    static ParagraphFormatPatch from_ppr(docx::PPr);
    // In the order justification, style, spacing, indentation, page break before, widow
    // control, keep next, keep lines; a paragraph without properties gets them.
    void apply_to(docx::P&) const;
};

// Page formatting as a patch: page size and margins replaced whole (left as they are when the
// source has none), columns and document grid set, removed or left, section type, title page
// and form protection set or left. Header and footer references are outside it.
struct SectionFormatPatch {
    PatchField page_size;
    PatchField columns;
    PatchField document_grid;
    PatchField page_margins;
    PatchField section_type;
    PatchField title_page;
    PatchField form_protection;

    static SectionFormatPatch from_sectpr(docx::SectPr);
    void apply_to(docx::SectPr&) const;
};

}
