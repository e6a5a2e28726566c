#include "cursor/Formatting.h"

#include "cursor/ModelValues.h"
#include "docx/core/ChildOrder.h"

namespace quarvel::cursor {

namespace {

PatchField copy_of(docx::ElementList const& properties, docx::Kind kind)
{
    auto const* found = docx::last_child(properties, kind);
    return found ? PatchField::set(found->clone()) : PatchField {};
}

// A toggle that switches by its current value: set on when off or absent, else removed, each
// together with its complex-script form when it has one.
void switch_toggle(docx::Element const* current, PatchField& field, docx::Kind kind, PatchField* complex_field = nullptr, docx::Kind complex_kind = docx::Kind::GenericElement)
{
    bool const on = current && values::toggle_is_on(*current);
    field = on ? PatchField::remove() : PatchField::set(values::toggle(kind));
    if (complex_field)
        *complex_field = on ? PatchField::remove() : PatchField::set(values::toggle(complex_kind));
}

}

RunFormatPatch RunFormatPatch::from_rpr(docx::RPr const& properties)
{
    using docx::Kind;
    RunFormatPatch patch;
#define QUARVEL_RUN_PATCH_FIELD(field, PropertyKind) patch.field = copy_of(properties.children, docx::Kind::PropertyKind);
#include "cursor/FormatPatchFields.def"
    patch.complex_script_bold = {};
    patch.complex_script_italic = {};
    if (auto const* bold = docx::last_child(properties.children, Kind::B))
        patch.complex_script_bold = PatchField::set(values::toggle_like(Kind::BCs, *bold));
    if (auto const* italic = docx::last_child(properties.children, Kind::I))
        patch.complex_script_italic = PatchField::set(values::toggle_like(Kind::ICs, *italic));
    return patch;
}

RunFormatPatch RunFormatPatch::toggle(docx::RPr const& current, docx::RPr const& requested)
{
    using docx::Kind;
    RunFormatPatch patch;
    auto const& now = current.children;
    auto const& asked = requested.children;
    if (docx::last_child(asked, Kind::B))
        switch_toggle(docx::last_child(now, Kind::B), patch.bold, Kind::B, &patch.complex_script_bold, Kind::BCs);
    if (docx::last_child(asked, Kind::I))
        switch_toggle(docx::last_child(now, Kind::I), patch.italic, Kind::I, &patch.complex_script_italic, Kind::ICs);
    if (docx::last_child(asked, Kind::Strike))
        switch_toggle(docx::last_child(now, Kind::Strike), patch.strike, Kind::Strike);
    if (docx::last_child(asked, Kind::Dstrike))
        switch_toggle(docx::last_child(now, Kind::Dstrike), patch.double_strike, Kind::Dstrike);
    if (docx::last_child(asked, Kind::U))
        patch.underline = values::underlines(current.u()) ? PatchField::remove() : PatchField::set(values::single_underline());
    for (auto kind : { Kind::Highlight, Kind::VertAlign }) {
        auto const* wanted = docx::last_child(asked, kind);
        if (!wanted)
            continue;
        PatchField& field = kind == Kind::Highlight ? patch.highlight : patch.vertical_alignment;
        field = docx::last_child(now, kind) ? PatchField::remove() : PatchField::set(wanted->clone());
    }
    return patch;
}

void RunFormatPatch::apply_to(docx::RPr& properties) const
{
#define QUARVEL_RUN_PATCH_FIELD(field, PropertyKind) field.apply(properties, docx::Kind::PropertyKind);
#include "cursor/FormatPatchFields.def"
}

void apply_format_patch(docx::R& run, RunFormatPatch const& patch)
{
    patch.apply_to(run.ensure_rpr());
}

ParagraphFormatPatch ParagraphFormatPatch::from_ppr(docx::PPr properties)
{
    using docx::Kind;
    ParagraphFormatPatch patch;
    auto take = [&](PatchField& field, Kind kind) {
        auto* found = docx::last_child(properties.children, kind);
        if (!found)
            return;
        switch (kind) {
        case Kind::PageBreakBefore:
        case Kind::WidowControl:
        case Kind::KeepNext:
        case Kind::KeepLines:
            field = PatchField::set(values::toggle(kind, values::toggle_is_on(*found)));
            return;
        default:
            field = PatchField::set(std::move(*found));
            return;
        }
    };
#define QUARVEL_PARAGRAPH_PATCH_FIELD(field, PropertyKind) take(patch.field, docx::Kind::PropertyKind);
#include "cursor/FormatPatchFields.def"
    return patch;
}

void ParagraphFormatPatch::apply_to(docx::P& paragraph) const
{
#define QUARVEL_PARAGRAPH_PATCH_FIELD(field, PropertyKind) \
    if (field.action() != PatchField::Action::NoChange) \
        field.apply(paragraph.ensure_ppr(), docx::Kind::PropertyKind);
#include "cursor/FormatPatchFields.def"
}

SectionFormatPatch SectionFormatPatch::from_sectpr(docx::SectPr properties)
{
    using docx::Kind;
    SectionFormatPatch patch;
    auto take = [&](PatchField& field, Kind kind) {
        if (auto* found = docx::last_child(properties.children, kind))
            field = PatchField::set(std::move(*found));
    };
    take(patch.page_size, Kind::PgSz);
    take(patch.columns, Kind::Cols);
    take(patch.document_grid, Kind::DocGrid);
    take(patch.page_margins, Kind::PgMar);
    take(patch.section_type, Kind::Type);
    take(patch.title_page, Kind::TitlePg);
    take(patch.form_protection, Kind::FormProt);
    return patch;
}

void SectionFormatPatch::apply_to(docx::SectPr& properties) const
{
    using docx::Kind;
    auto apply = [&](PatchField const& field, Kind kind) {
        if (field.action() == PatchField::Action::Set)
            properties.set_child(field.value()->clone());
        else if (field.action() == PatchField::Action::Remove)
            properties.remove_children(kind);
    };
    apply(page_size, Kind::PgSz);
    apply(columns, Kind::Cols);
    apply(document_grid, Kind::DocGrid);
    apply(page_margins, Kind::PgMar);
    apply(section_type, Kind::Type);
    apply(title_page, Kind::TitlePg);
    apply(form_protection, Kind::FormProt);
}

}
