/*
 * Builds formatting patches for runs, paragraphs and sections and writes them into property lists.
 * A patch is made from whole properties, from the difference between two property lists or, for
 * runs, by toggling; each property becomes one PatchField. Differences go through property_change,
 * which yields a merge only for the kinds visit_mergeable knows, and merge_into uses the same
 * table to apply it. Run and paragraph fields come from FormatPatchFields.def, expanded with a
 * different macro body in each method, while section fields are written out by hand.
 */
#include "cursor/Formatting.h"

#include "cursor/ModelValues.h"
#include "docx/core/ChildOrder.h"
#include "docx/core/PartReader.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/paragraph/Ind.h"
#include "docx/elements/paragraph/Spacing.h"
#include "docx/elements/run/RFonts.h"
#include "docx/elements/section/PgMar.h"
#include "docx/elements/section/PgSz.h"

#include <algorithm>
#include <type_traits>

namespace quarvel::cursor {

namespace {

// The property kinds a patch merges attribute by attribute, each with its record.
template<typename Visit>
bool visit_mergeable(docx::Kind kind, Visit&& visit)
{
    // Turns a kind known only at run time into a record type the visitor can use as a template
    // argument. For any other kind the visitor is not called and the result is false, which
    // callers take as the sign to treat the element whole.
    switch (kind) {
    case docx::Kind::Spacing:
        visit(std::type_identity<docx::Spacing> {});
        return true;
    case docx::Kind::Ind:
        visit(std::type_identity<docx::Ind> {});
        return true;
    case docx::Kind::RFonts:
        visit(std::type_identity<docx::RFonts> {});
        return true;
    case docx::Kind::U:
        visit(std::type_identity<docx::U> {});
        return true;
    case docx::Kind::PgSz:
        visit(std::type_identity<docx::PgSz> {});
        return true;
    case docx::Kind::PgMar:
        visit(std::type_identity<docx::PgMar> {});
        return true;
    default:
        return false;
    }
}

template<typename Record>
bool holds_attributes(Record const& record)
{
    // A record keeps its attributes in two places, the typed fields and the `attributes` list for
    // the rest; either one is enough.
    bool any = !record.attributes.empty();
    Record::fields(record, [&](std::string_view, auto const& field) { any = any || field.present(); });
    return any;
}

// Calls `visit(name, field of a, field of b)` for each typed field of a record, pairing the
// two records' fields of one name.
template<typename A, typename B, typename Visit>
void zip_fields(A& a, B& b, Visit&& visit)
{
    using Record = std::remove_const_t<A>;
    Record::fields(a, [&](std::string_view name, auto& field) {
        Record::fields(b, [&](std::string_view other, auto& other_field) {
            // The visitor compares or assigns the two fields, which needs equal types. The check
            // has to be made at compile time, as the nested loops instantiate every pairing of
            // fields, including those whose names will not match.
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, std::remove_cvref_t<decltype(other_field)>>) {
                if (other == name)
                    visit(name, field, other_field);
            }
        });
    });
}

template<typename Record>
void merge_record(Record& held, Record const& changes, std::vector<std::string> const& removed)
{
    // Removal comes before setting, here and for the untyped attributes below, so a name both
    // removed and changed ends up with the changed value. With left 720 and right 360 held, a
    // change of left to 1440 and a removal of right leave only left 1440.
    zip_fields(held, changes, [&](std::string_view name, auto& field, auto const& changed) {
        if (std::ranges::find(removed, name) != removed.end())
            field.reset();
        if (changed.present())
            field = changed;
    });
    // `removed` mixes names of typed fields with names of other attributes, so the same list is
    // used for both.
    for (auto const& name : removed)
        held.attributes.remove(name);
    for (auto const& attribute : changes.attributes.list())
        held.attributes.set(attribute.name, attribute.value);
}

// The attributes `after` changed against `before` (an all-absent record when null): those
// added or changed go into the merge's record, those taken away into its removed names.
template<typename Record>
PatchField attribute_changes(Record const* before, Record const& after)
{
    Record const none;
    Record const& old = before ? *before : none;
    // Starts from a full copy of `after` and strips whatever did not change. Going from left 720
    // and hanging 360 to left 1440 keeps left 1440 in `changes` and puts hanging into `removed`.
    Record changes = after;
    std::vector<std::string> removed;
    zip_fields(changes, old, [&](std::string_view name, auto& field, auto const& was) {
        if (field == was)
            field.reset();
        else if (!field.present())
            removed.emplace_back(name);
    });
    // The copy brought along all untyped attributes of `after`; the list is emptied so that only
    // the added and changed ones go back in.
    changes.attributes = {};
    for (auto const& attribute : after.attributes.list()) {
        // The comparison is between optionals, so a missing attribute differs from one that is
        // present with an empty value.
        if (old.attributes.find(attribute.name) != std::optional<std::string_view>(attribute.value))
            changes.attributes.set(attribute.name, attribute.value);
    }
    for (auto const& attribute : old.attributes.list()) {
        if (!after.attributes.find(attribute.name))
            removed.push_back(attribute.name);
    }
    // An element added without any attributes also ends here as no change, in keeping with
    // merge_into, which does not insert an empty one.
    if (!holds_attributes(changes) && removed.empty())
        return {};
    return PatchField::merge(docx::Element::make<Record>(std::move(changes)), std::move(removed));
}

// How a property of `kind` changed between two property lists: nothing when it is written
// alike in both, removed when `after` lacks it, merged for the kinds merged by attribute,
// else set whole.
PatchField property_change(std::span<docx::Element const> before, std::span<docx::Element const> after, docx::Kind kind)
{
    // When a list holds a kind more than once, the last element is the one compared.
    auto const* old = docx::last_child(before, kind);
    auto const* now = docx::last_child(after, kind);
    // A removal is recorded only if there was something to remove; a property missing from both
    // lists stays untouched when the patch is applied elsewhere.
    if (!now)
        return old ? PatchField::remove() : PatchField {};
    PatchField change;
    // The visitor stores its result in `change`, which may be an empty PatchField; the return
    // value says only that the kind was handled by attribute.
    if (visit_mergeable(kind, [&]<typename Record>(std::type_identity<Record>) { change = attribute_changes(old ? old->as<Record>() : nullptr, *now->as<Record>()); }))
        return change;
    // Elements are compared by their written form, so any difference in how they are written, even
    // one of equal meaning, counts as a change.
    if (old && docx::write_element_to_string(*old) == docx::write_element_to_string(*now))
        return {};
    return PatchField::set(now->clone());
}

// The change of a complex-script toggle that follows its plain one (w:bCs after w:b).
PatchField follow_toggle(PatchField const& plain, docx::Kind complex_kind)
{
    // The default covers an unchanged plain toggle. Bold and italic are not among the kinds merged
    // by attribute, so property_change gives no merge for them.
    switch (plain.action()) {
    case PatchField::Action::Set:
        return PatchField::set(values::toggle_like(complex_kind, *plain.value()));
    case PatchField::Action::Remove:
        return PatchField::remove();
    default:
        return {};
    }
}

PatchField copy_of(docx::ElementList const& properties, docx::Kind kind)
{
    auto const* found = docx::last_child(properties, kind);
    // An absent property becomes no change rather than a removal, so applying the patch keeps what
    // the target already has.
    return found ? PatchField::set(found->clone()) : PatchField {};
}

// A toggle that switches by its current value: set on when off or absent, else removed, each
// together with its complex-script form when it has one.
void switch_toggle(docx::Element const* current, PatchField& field, docx::Kind kind, PatchField* complex_field = nullptr, docx::Kind complex_kind = docx::Kind::GenericElement)
{
    // The plain toggle alone decides, and the complex-script form follows it even if the two
    // disagreed before. A toggle that is present but off counts as off and is set on.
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
// The .def file expands this macro once for each field. A field added there reaches the struct,
// the copying, comparing, applying and cloning code, but not toggle, which names its fields
// itself.
#define QUARVEL_RUN_PATCH_FIELD(field, PropertyKind) patch.field = copy_of(properties.children, docx::Kind::PropertyKind);
#include "cursor/FormatPatchFields.def"
    // The expansion above has also filled these two from the source's own complex-script toggles.
    // They are cleared first, so that without a w:b or w:i they stay at no change.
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
    // `requested` only selects which toggles to switch; the value it gives for bold, italic or
    // either strike is not read.
    if (docx::last_child(asked, Kind::B))
        switch_toggle(docx::last_child(now, Kind::B), patch.bold, Kind::B, &patch.complex_script_bold, Kind::BCs);
    if (docx::last_child(asked, Kind::I))
        switch_toggle(docx::last_child(now, Kind::I), patch.italic, Kind::I, &patch.complex_script_italic, Kind::ICs);
    if (docx::last_child(asked, Kind::Strike))
        switch_toggle(docx::last_child(now, Kind::Strike), patch.strike, Kind::Strike);
    if (docx::last_child(asked, Kind::Dstrike))
        switch_toggle(docx::last_child(now, Kind::Dstrike), patch.double_strike, Kind::Dstrike);
    // Any current underline that underlines is removed, and otherwise a single one is set,
    // whatever style was requested.
    if (docx::last_child(asked, Kind::U))
        patch.underline = values::underlines(current.u()) ? PatchField::remove() : PatchField::set(values::single_underline());
    for (auto kind : { Kind::Highlight, Kind::VertAlign }) {
        auto const* wanted = docx::last_child(asked, kind);
        if (!wanted)
            continue;
        PatchField& field = kind == Kind::Highlight ? patch.highlight : patch.vertical_alignment;
        // Presence decides, not value: with a yellow highlight in place, a request for green
        // removes the highlight instead of recolouring it.
        field = docx::last_child(now, kind) ? PatchField::remove() : PatchField::set(wanted->clone());
    }
    return patch;
}

RunFormatPatch RunFormatPatch::changes(docx::RPr const& before, docx::RPr const& after)
{
    RunFormatPatch patch;
#define QUARVEL_RUN_PATCH_FIELD(field, PropertyKind) patch.field = property_change(before.children, after.children, docx::Kind::PropertyKind);
#include "cursor/FormatPatchFields.def"
    // Must come after the expansion, since it replaces what was found for the complex-script
    // fields themselves. A difference in w:bCs alone, with w:b unchanged, therefore does not enter
    // the patch.
    patch.complex_script_bold = follow_toggle(patch.bold, docx::Kind::BCs);
    patch.complex_script_italic = follow_toggle(patch.italic, docx::Kind::ICs);
    return patch;
}

bool RunFormatPatch::changes_anything() const
{
    bool any = false;
#define QUARVEL_RUN_PATCH_FIELD(field, PropertyKind) any = any || field.changes_anything();
#include "cursor/FormatPatchFields.def"
    return any;
}

void RunFormatPatch::apply_to(docx::RPr& properties) const
{
#define QUARVEL_RUN_PATCH_FIELD(field, PropertyKind) field.apply(properties, docx::Kind::PropertyKind);
#include "cursor/FormatPatchFields.def"
}

void apply_format_patch(docx::R& run, RunFormatPatch const& patch)
{
    // The properties are made even when the patch changes nothing, unlike for paragraphs, where
    // changes_anything is asked first.
    patch.apply_to(run.ensure_rpr());
}

// Takes the properties by value because the elements are moved out of them into the patch; a
// caller that still needs its own passes a copy.
ParagraphFormatPatch ParagraphFormatPatch::from_ppr(docx::PPr properties)
{
    using docx::Kind;
    ParagraphFormatPatch patch;
    auto take = [&](PatchField& field, Kind kind) {
        auto* found = docx::last_child(properties.children, kind);
        if (!found)
            return;
        switch (kind) {
        // Returning without touching the field leaves it at no change, so the target paragraph
        // keeps its numbering and outline level.
        case Kind::NumPr:
        case Kind::OutlineLvl:
            return;
        case Kind::PageBreakBefore:
        case Kind::WidowControl:
        case Kind::KeepNext:
        case Kind::KeepLines:
        case Kind::ContextualSpacing:
            // The toggle is rebuilt from its on or off value alone, so nothing else written on the
            // source element is carried over. An explicit "off" is kept as a set, not turned into
            // a removal.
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

ParagraphFormatPatch ParagraphFormatPatch::changes(docx::PPr const& before, docx::PPr const& after)
{
    ParagraphFormatPatch patch;
// Unlike from_ppr, this makes no exception for numbering or outline level, and a changed toggle is
// cloned as written.
#define QUARVEL_PARAGRAPH_PATCH_FIELD(field, PropertyKind) patch.field = property_change(before.children, after.children, docx::Kind::PropertyKind);
#include "cursor/FormatPatchFields.def"
    return patch;
}

bool ParagraphFormatPatch::changes_anything() const
{
    bool any = false;
#define QUARVEL_PARAGRAPH_PATCH_FIELD(field, PropertyKind) any = any || field.changes_anything();
#include "cursor/FormatPatchFields.def"
    return any;
}

void ParagraphFormatPatch::apply_to(docx::P& paragraph) const
{
    // Without this check a patch that changes nothing would still leave an empty property element
    // on a paragraph that had none.
    if (changes_anything())
        apply_to(paragraph.ensure_ppr());
}

void ParagraphFormatPatch::apply_to(docx::PPr& properties) const
{
#define QUARVEL_PARAGRAPH_PATCH_FIELD(field, PropertyKind) field.apply(properties, docx::Kind::PropertyKind);
#include "cursor/FormatPatchFields.def"
}

// Reached from `apply` for the Merge action only, which is built with a value, so m_value is set.
// That value must be of the given `kind`, because it is read as that kind's record.
void PatchField::merge_into(docx::ElementList& properties, docx::Kind parent, docx::Kind kind) const
{
    docx::Element* held = docx::last_child(properties, kind);
    bool const mergeable = visit_mergeable(kind, [&]<typename Record>(std::type_identity<Record>) {
        Record const& changes = *m_value->as<Record>();
        // With no element to merge into, the removed names have nothing to act on, and the
        // attributes to set become the whole new element.
        if (!held) {
            if (holds_attributes(changes))
                docx::insert_child(parent, properties, m_value->clone());
            // This leaves only the visitor; visit_mergeable still returns true, so the
            // whole-element path at the end is not taken.
            return;
        }
        Record& record = *held->as<Record>();
        merge_record(record, changes, m_removed);
        // If the held element had only left 720 and the patch removes left, nothing remains and
        // the element goes too. `record` and `held` must not be used after this.
        if (!holds_attributes(record))
            docx::remove_children(properties, kind);
    });
    // A kind merged by no attribute rule takes the element whole.
    if (!mergeable)
        docx::set_child(parent, properties, m_value->clone());
}

// Takes the properties by value and moves the found elements into the patch. A property the source
// lacks stays at no change, so such a patch never removes anything.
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

SectionFormatPatch SectionFormatPatch::changes(docx::SectPr const& before, docx::SectPr const& after)
{
    using docx::Kind;
    SectionFormatPatch patch;
    // Page size and margins come back as merges, since visit_mergeable knows their kinds; the
    // other five are set whole or removed.
    auto change = [&](PatchField& field, Kind kind) { field = property_change(before.children, after.children, kind); };
    change(patch.page_size, Kind::PgSz);
    change(patch.columns, Kind::Cols);
    change(patch.document_grid, Kind::DocGrid);
    change(patch.page_margins, Kind::PgMar);
    change(patch.section_type, Kind::Type);
    change(patch.title_page, Kind::TitlePg);
    change(patch.form_protection, Kind::FormProt);
    return patch;
}

bool SectionFormatPatch::changes_anything() const
{
    // The fields are listed by hand here, as in from_sectpr, changes, clone and apply_to, so a new
    // field has to be added in each of them.
    return page_size.changes_anything() || columns.changes_anything() || document_grid.changes_anything() || page_margins.changes_anything()
        || section_type.changes_anything() || title_page.changes_anything() || form_protection.changes_anything();
}

SectionFormatPatch SectionFormatPatch::clone() const
{
    // The values are matched to the members by position. All members have the same type, so an
    // order that differs from the declaration would compile and swap properties silently.
    return SectionFormatPatch { page_size.clone(), columns.clone(), document_grid.clone(), page_margins.clone(), section_type.clone(), title_page.clone(), form_protection.clone() };
}

void SectionFormatPatch::apply_to(docx::SectPr& properties) const
{
    using docx::Kind;
    // Has to run before the fields are applied. Merging into a missing element would create one
    // with the changed attributes alone: a patch of only the width would leave a page size without
    // a height. Writing the section's current page size first gives the merge a full record to
    // change.
    if (page_size.action() == PatchField::Action::Merge && !properties.pg_sz())
        properties.set(docx::PgSz::make(properties.page_size()));
    // The same holds for the margins: a patch of only the left margin keeps the other sides at the
    // values page_margins() reports.
    if (page_margins.action() == PatchField::Action::Merge && !properties.pg_mar())
        properties.set(docx::PgMar::make(properties.page_margins()));
    auto apply = [&](PatchField const& field, Kind kind) { field.apply(properties, kind); };
    apply(page_size, Kind::PgSz);
    apply(columns, Kind::Cols);
    apply(document_grid, Kind::DocGrid);
    apply(page_margins, Kind::PgMar);
    apply(section_type, Kind::Type);
    apply(title_page, Kind::TitlePg);
    apply(form_protection, Kind::FormProt);
}

}
