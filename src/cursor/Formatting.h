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
#include <string>
#include <vector>

namespace quarvel::cursor {

// One property of a formatting patch: left as it is, removed, set to a whole property element
// (which keeps its attributes as written), or merged attribute by attribute into the element
// in effect (w:spacing, w:ind, w:rFonts, w:u: the attributes the patch holds are set, the
// names it lists removed, every other attribute stays).
class PatchField {
public:
    enum class Action : uint8_t {
        NoChange,
        Remove,
        Set,
        Merge,
    };

    PatchField() = default;
    static PatchField remove() { return PatchField(Action::Remove, std::nullopt); }
    static PatchField set(docx::Element value) { return PatchField(Action::Set, std::move(value)); }
    // `changes` holds the attributes to set; `removed` names those to take away. An element
    // left without attributes goes; a missing one is made from `changes` alone.
    static PatchField merge(docx::Element changes, std::vector<std::string> removed)
    {
        PatchField field(Action::Merge, std::move(changes));
        field.m_removed = std::move(removed);
        return field;
    }

    // A copy, the element set copied by Element::clone.
    PatchField clone() const
    {
        PatchField copy(m_action, m_value ? std::optional(m_value->clone()) : std::nullopt);
        copy.m_removed = m_removed;
        return copy;
    }

    Action action() const { return m_action; }
    bool changes_anything() const { return m_action != Action::NoChange; }
    // The element set (or the attributes merged); null for NoChange and Remove.
    docx::Element const* value() const { return m_value ? &*m_value : nullptr; }
    // The attribute names a merge removes.

    // Applies the field to a property list (a w:rPr's, w:pPr's or w:sectPr's children, through
    // the record's own `set_child` and `remove_children`).
    template<typename Container>
    void apply(Container& record, docx::Kind kind) const
    {
        if (m_action == Action::Set)
            record.set_child(m_value->clone());
        else if (m_action == Action::Remove)
            record.remove_children(kind);
        else if (m_action == Action::Merge)
            merge_into(record.children, docx::RecordKind<Container>::value, kind);
    }

private:
    PatchField(Action action, std::optional<docx::Element> value)
        : m_action(action)
        , m_value(std::move(value))
    {
    }

    void merge_into(docx::ElementList& properties, docx::Kind parent, docx::Kind kind) const;

    Action m_action { Action::NoChange };
    std::optional<docx::Element> m_value;
    std::vector<std::string> m_removed;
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
    // What an edited copy changed against the properties it was copied from: a property
    // added or changed is set, one taken away removed, the fonts and the underline merged
    // attribute by attribute; w:bCs and w:iCs follow a changed w:b and w:i. Unchanged
    // properties are left alone, so the patch can go over runs that differ in them.
    static RunFormatPatch changes(docx::RPr const& before, docx::RPr const& after);

    bool changes_anything() const;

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

// Paragraph formatting as a patch: each field no change, set, merged or removed (a patch made
// from whole properties only sets, and leaves numbering and outline level); toggles are set as
// "on" or "off".
struct ParagraphFormatPatch {
#define QUARVEL_PARAGRAPH_PATCH_FIELD(field, PropertyKind) PatchField field;
#include "cursor/FormatPatchFields.def"

    static ParagraphFormatPatch from_ppr(docx::PPr);
    // What an edited copy changed against the properties it was copied from, as
    // RunFormatPatch::changes: spacing and indentation are merged attribute by attribute.
    static ParagraphFormatPatch changes(docx::PPr const& before, docx::PPr const& after);

    bool changes_anything() const;
    // A paragraph without properties gets them when the patch changes anything.
    void apply_to(docx::P&) const;
    void apply_to(docx::PPr&) const;

    ParagraphFormatPatch clone() const
    {
        ParagraphFormatPatch copy;
#define QUARVEL_PARAGRAPH_PATCH_FIELD(field, PropertyKind) copy.field = field.clone();
#include "cursor/FormatPatchFields.def"
        return copy;
    }
};

// Page formatting as a patch: page size and margins replaced whole (left as they are when the
// source has none) or merged attribute by attribute, columns and document grid set, removed or
// left, section type, title page and form protection set or left. Header and footer
// references are outside it.
struct SectionFormatPatch {
    PatchField page_size;
    PatchField columns;
    PatchField document_grid;
    PatchField page_margins;
    PatchField section_type;
    PatchField title_page;
    PatchField form_protection;

    static SectionFormatPatch from_sectpr(docx::SectPr);
    // What an edited copy changed against the section properties it was copied from: the
    // page size and margins attribute by attribute, the rest whole. Applied to other sections
    // it changes only that, so sections that differ elsewhere keep their own values.
    static SectionFormatPatch changes(docx::SectPr const& before, docx::SectPr const& after);
    bool changes_anything() const;
    SectionFormatPatch clone() const;
    // A merge into a section without a page size or margins record starts from the values
    // the layout uses for it.
    void apply_to(docx::SectPr&) const;
};

}
