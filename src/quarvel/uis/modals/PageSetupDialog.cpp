#include "quarvel/uis/modals/PageSetupDialog.h"

#include "cursor/ModelValues.h"
#include "docx/core/PartReader.h"
#include "docx/parts/Sections.h"
#include "platform/Controls.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/DocumentManager.h"
#include "document/Editor.h"
#include "quarvel/uis/modals/NumberField.h"
#include "quarvel/uis/modals/Picker.h"

#include <algorithm>
#include <imgui.h>
#include <limits>

namespace quarvel::app {

using docx::ST_PageOrientation;

std::array<PaperPreset, 4> const paper_presets { {
    { "modals.page_setup.page_type.letter", 12240, 15840 },
    { "modals.page_setup.page_type.legal", 12240, 20160 },
    { "modals.page_setup.page_type.a4", 11906, 16838 },
    { "modals.page_setup.page_type.a5", 8391, 11906 },
} };

namespace {

docx::PgSz& page_size_record(docx::SectPr& section)
{
    if (auto* record = section.last<docx::PgSz>())
        return *record;
    return section.set(docx::PgSz::make(section.page_size()));
}

docx::PgMar& margins_record(docx::SectPr& section)
{
    if (auto* record = section.last<docx::PgMar>())
        return *record;
    return section.set(docx::PgMar::make(section.page_margins()));
}

void cell_label(std::string_view key)
{
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    dialog_label(key);
}

// A number field in a table cell over a typed length, its unit after it when it shows points;
// only a changed value is stored, so an untouched attribute keeps its text as written.
template<typename M>
void measure_cell(char const* id, docx::Typed<M>& typed, typename M::Value fallback, NumberFormat format)
{
    ImGui::TableNextColumn();
    bool const points = format.scale == 20;
    constexpr char const* unit = "pt";
    ImGui::SetNextItemWidth(points ? -(ImGui::CalcTextSize(unit).x + ImGui::GetStyle().ItemInnerSpacing.x) : -1);
    auto value = typed.value_or(M { fallback }).value;
    if (number_field(id, value, format))
        typed.set(M { value });
    if (points) {
        ImGui::SameLine(0, ImGui::GetStyle().ItemInnerSpacing.x);
        ImGui::TextUnformatted(unit);
    }
}

void separator()
{
    ImGui::Separator();
}

// A drop-down that shows one text and lists only it: choosing it changes nothing.
void fixed_choice(char const* id, std::string_view key, float width = 0)
{
    if (width > 0)
        ImGui::SetNextItemWidth(width);
    std::string const shown(tr(key));
    if (platform::begin_combo(id, shown.c_str())) {
        (void)platform::combo_choice(shown.c_str(), shown, true);
        platform::end_combo();
    }
}

void margins_tab(Modal::PageSetup& dialog)
{
    dialog_label("modals.page_setup.margins");
    float const column = ImGui::GetContentRegionAvail().x / 6;
    auto& margins = margins_record(dialog.section);
    docx::PageMargins const defaults;
    if (ImGui::BeginTable("##page_margins", 5)) {
        // Labels as wide as they need, fields a sixth of the width.
        for (int i = 0; i < 5; ++i)
            ImGui::TableSetupColumn(nullptr, ImGuiTableColumnFlags_WidthFixed, i == 1 || i == 4 ? column : 0.0f);
        ImGui::TableNextRow();
        cell_label("top");
        measure_cell("##top", margins.top, defaults.top, NumberFormat::signed_points_of_twips());
        cell_label(" ");
        cell_label("bottom");
        measure_cell("##bottom", margins.bottom, defaults.bottom, NumberFormat::signed_points_of_twips());
        ImGui::TableNextRow();
        cell_label("left");
        measure_cell("##left", margins.left, defaults.left, NumberFormat::points_of_twips());
        cell_label(" ");
        cell_label("right");
        measure_cell("##right", margins.right, defaults.right, NumberFormat::points_of_twips());
        ImGui::TableNextRow();
        cell_label("modals.page_setup.margins.gutter");
        measure_cell("##gutter", margins.gutter, defaults.gutter, NumberFormat::points_of_twips());
        cell_label(" ");
        cell_label("modals.page_setup.margins.gutter_position");
        ImGui::TableNextColumn();
        bool const at_top = dialog.settings.gutter_at_top();
        ImGui::SetNextItemWidth(column);
        std::string const top(tr("top"));
        std::string const left(tr("left"));
        if (platform::begin_combo("##gutter_position", at_top ? top.c_str() : left.c_str())) {
            if (platform::combo_choice(top.c_str(), top, at_top) && !at_top)
                dialog.settings.set_gutter_at_top(true);
            if (platform::combo_choice(left.c_str(), left, !at_top) && at_top)
                dialog.settings.set_gutter_at_top(false);
            platform::end_combo();
        }
        ImGui::EndTable();
    }
    separator();

    dialog_label("modals.page_setup.orientation");
    auto const orientation = page_orientation(dialog.section);
    std::string const landscape(tr("modals.page_setup.orientation.landscape"));
    std::string const portrait(tr("modals.page_setup.orientation.portrait"));
    bool const is_landscape = orientation == ST_PageOrientation::Landscape;
    if (platform::begin_combo("##orientation", is_landscape ? landscape.c_str() : portrait.c_str())) {
        if (platform::combo_choice(landscape.c_str(), landscape, is_landscape))
            turn_page(dialog.section, ST_PageOrientation::Landscape);
        if (platform::combo_choice(portrait.c_str(), portrait, !is_landscape))
            turn_page(dialog.section, ST_PageOrientation::Portrait);
        platform::end_combo();
    }
    separator();

    dialog_label("modals.page_setup.pages");
    ImGui::AlignTextToFramePadding();
    dialog_label("modals.page_setup.pages.multiple_pages");
    ImGui::SameLine();
    fixed_choice("##multiple_pages", "normal");
    separator();
}

void paper_tab(Modal::PageSetup& dialog)
{
    dialog_label("modals.page_setup.paper.paper_size");
    auto& size = page_size_record(dialog.section);
    docx::PageSize const defaults;
    if (ImGui::BeginTable("##paper_size", 4)) {
        ImGui::TableNextRow();
        cell_label("modals.page_setup.paper.width");
        measure_cell("##paper_width", size.w, defaults.width, NumberFormat::twips());
        ImGui::TableNextRow();
        cell_label("modals.page_setup.paper.height");
        measure_cell("##paper_height", size.h, defaults.height, NumberFormat::twips());
        ImGui::EndTable();
    }
    auto const matching = matching_paper_preset(dialog.section);
    std::string const shown = matching ? std::string(tr(paper_presets[*matching].key)) : std::string();
    if (platform::begin_combo("##paper_preset", shown.c_str())) {
        for (size_t i = 0; i < paper_presets.size(); ++i) {
            std::string const text(tr(paper_presets[i].key));
            ImGui::PushID(static_cast<int>(i));
            if (platform::combo_choice(text.c_str(), {}, matching == i))
                apply_paper_preset(dialog.section, paper_presets[i]);
            ImGui::PopID();
        }
        platform::end_combo();
    }
    separator();

    dialog_label("modals.page_setup.paper.paper_source");
    if (ImGui::BeginTable("##paper_source", 2)) {
        ImGui::TableNextRow();
        cell_label("modals.page_setup.paper.paper_source.first_page");
        cell_label("modals.page_setup.paper.paper_source.other_pages");
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        fixed_choice("##source_first", "modals.page_setup.paper.paper_source.default", -1);
        ImGui::TableNextColumn();
        fixed_choice("##source_other", "modals.page_setup.paper.paper_source.default", -1);
        ImGui::EndTable();
    }
}

// A checkbox over a toggle: on stores w:val "on", off w:val "off".
bool toggle_checkbox(std::string_view key, bool on)
{
    std::string const text(tr(key));
    bool checked = on;
    bool const clicked = platform::checkbox(text.c_str(), text, checked);
    return clicked && checked != on;
}

void layout_tab(Modal::PageSetup& dialog)
{
    dialog_label("modals.page_setup.layout.section");
    if (ImGui::BeginTable("##section_start", 2)) {
        ImGui::TableNextRow();
        cell_label("modals.page_setup.layout.section.section_start");
        ImGui::TableNextColumn();
        fixed_choice("##section_start_choice", "modals.page_setup.layout.section.section_start.new_page", -1);
        ImGui::EndTable();
    }
    {
        ImGui::BeginDisabled();
        bool unchecked = false;
        std::string const text(tr("modals.page_setup.layout.section.suppress_endnotes"));
        (void)platform::checkbox(text.c_str(), {}, unchecked);
        ImGui::EndDisabled();
    }
    dialog_label("modals.page_setup.layout.headers_and_footers");
    bool const even_and_odd = dialog.settings.even_and_odd_headers();
    if (toggle_checkbox("modals.page_setup.different_odd_and_even_pages", even_and_odd))
        dialog.settings.set(cursor::values::toggle(docx::Kind::EvenAndOddHeaders, !even_and_odd));
    bool const title_page = cursor::values::is_on(dialog.section.last<docx::TitlePg>());
    if (toggle_checkbox("modals.page_setup.different_first_page", title_page))
        dialog.section.set_child(cursor::values::toggle(docx::Kind::TitlePg, !title_page));

    dialog_label("modals.page_setup.headers_and_footers.from_edge");
    auto& margins = margins_record(dialog.section);
    docx::PageMargins const defaults;
    if (ImGui::BeginTable("##from_edge", 5)) {
        ImGui::TableNextRow();
        cell_label("modals.page_setup.headers_and_footers.header");
        measure_cell("##header", margins.header, defaults.header, NumberFormat::points_of_twips());
        cell_label("modals.page_setup.headers_and_footers.footer");
        measure_cell("##footer", margins.footer, defaults.footer, NumberFormat::points_of_twips());
        ImGui::EndTable();
    }
    separator();

    dialog_label("modals.page_setup.layout.page");
    if (ImGui::BeginTable("##vertical_alignment", 4)) {
        ImGui::TableNextRow();
        cell_label("modals.page_setup.layout.page.vertical_alignment");
        ImGui::TableNextColumn();
        fixed_choice("##vertical_alignment_choice", "modals.page_setup.layout.page.vertical_alignment.top", -1);
        ImGui::EndTable();
    }
}

// Under every tab, 30 points above the footer: which sections OK changes.
void apply_to_row(Modal::PageSetup& dialog)
{
    using cursor::SectionScope;
    struct Choice {
        SectionScope scope;
        std::string_view key;
    };
    static constexpr Choice choices[] = {
        { SectionScope::WholeDocument, "modals.page_setup.apply_to.whole_document" },
        { SectionScope::Target, "modals.page_setup.apply_to.this_section" },
        { SectionScope::FromCaret, "modals.page_setup.apply_to.this_point_forward" },
    };
    float const row = ImGui::GetFrameHeight();
    float const bottom = ImGui::GetContentRegionMax().y - 30;
    ImGui::SetCursorPosY(std::max(ImGui::GetCursorPosY(), bottom - row));
    ImGui::AlignTextToFramePadding();
    dialog_label("modals.page_setup.apply_to");
    ImGui::SameLine();
    std::string_view shown_key = choices[0].key;
    for (auto const& choice : choices) {
        if (choice.scope == dialog.apply_to)
            shown_key = choice.key;
    }
    std::string const shown(tr(shown_key));
    if (platform::begin_combo("##apply_to", shown.c_str())) {
        for (auto const& choice : choices) {
            std::string const text(tr(choice.key));
            if (platform::combo_choice(text.c_str(), text, choice.scope == dialog.apply_to))
                dialog.apply_to = choice.scope;
        }
        platform::end_combo();
    }
}

}

std::optional<size_t> matching_paper_preset(docx::SectPr const& section)
{
    auto const* size = section.pg_sz();
    if (!size || size->orient.present() || size->code.present())
        return std::nullopt;
    auto const width = size->w.value();
    auto const height = size->h.value();
    if (!width || !height)
        return std::nullopt;
    for (size_t i = 0; i < paper_presets.size(); ++i) {
        if (width->value == paper_presets[i].width && height->value == paper_presets[i].height)
            return i;
    }
    return std::nullopt;
}

void apply_paper_preset(docx::SectPr& section, PaperPreset const& preset)
{
    docx::PgSz record;
    record.w.set(docx::TwipsMeasure { preset.width });
    record.h.set(docx::TwipsMeasure { preset.height });
    // Attributes the dialog does not know stay with the page size.
    if (auto const* old = section.pg_sz())
        record.attributes = old->attributes;
    section.set(std::move(record));
}

ST_PageOrientation page_orientation(docx::SectPr const& section)
{
    auto const* size = section.pg_sz();
    if (!size)
        return ST_PageOrientation::Portrait;
    return size->orient.value().value_or(ST_PageOrientation::Portrait);
}

void turn_page(docx::SectPr& section, ST_PageOrientation orientation)
{
    if (page_orientation(section) == orientation)
        return;
    auto& size = page_size_record(section);
    size.orient.set(orientation);
    std::swap(size.w, size.h);

    auto& margins = margins_record(section);
    docx::PageMargins const old = section.page_margins();
    auto to_signed = [](uint32_t value) { return static_cast<int32_t>(std::min<uint32_t>(value, std::numeric_limits<int32_t>::max())); };
    auto to_unsigned = [](int32_t value) { return static_cast<uint32_t>(std::max(value, 0)); };
    if (orientation == ST_PageOrientation::Landscape) {
        // A quarter turn clockwise.
        margins.top.set(docx::SignedTwipsMeasure { to_signed(old.left) });
        margins.right.set(docx::TwipsMeasure { to_unsigned(old.top) });
        margins.bottom.set(docx::SignedTwipsMeasure { to_signed(old.right) });
        margins.left.set(docx::TwipsMeasure { to_unsigned(old.bottom) });
    } else {
        margins.top.set(docx::SignedTwipsMeasure { to_signed(old.right) });
        margins.left.set(docx::TwipsMeasure { to_unsigned(old.top) });
        margins.bottom.set(docx::SignedTwipsMeasure { to_signed(old.left) });
        margins.right.set(docx::TwipsMeasure { to_unsigned(old.bottom) });
    }
}

bool same_section(docx::SectPr const& a, docx::SectPr const& b)
{
    return docx::write_element_to_string(docx::Element::make<docx::SectPr>(docx::SectPr(a)))
        == docx::write_element_to_string(docx::Element::make<docx::SectPr>(docx::SectPr(b)));
}

Modal page_setup_dialog(docx::Docx const& document, docx::SectPr const* caret_section)
{
    auto sections = docx::document_sections(document);
    docx::SectPr const fallback = docx::SectPr::make_default();
    docx::SectPr const* section = caret_section ? caret_section : !sections.empty() ? sections.back() : &fallback;
    return Modal(Modal::PageSetup::open(*section, document.settings, sections.size() > 1));
}

void page_setup_body(Modal::PageSetup& dialog)
{
    switch (dialog.tab) {
    case 0: margins_tab(dialog); break;
    case 1: paper_tab(dialog); break;
    default: layout_tab(dialog); break;
    }
    apply_to_row(dialog);
}

void Modal::submit_page_setup(PageSetup& dialog, app::DocumentManager const& documents, document::Editor& editor)
{
    auto focused = documents.focused();
    if (!focused)
        return;
    if (!dialog.settings.same_as(dialog.initial_settings))
        editor.queue_operation(*focused, cursor::EditOp(cursor::edit::SetProperties { cursor::PropertyChange::settings(docx::Settings(dialog.settings)) }));
    // Only what the dialog changed goes to each section: sections that differ elsewhere keep
    // their own values.
    if (!same_section(dialog.section, dialog.initial_section)) {
        auto patch = cursor::SectionFormatPatch::changes(dialog.initial_section, dialog.section);
        if (patch.changes_anything())
            editor.queue_operation(*focused, cursor::EditOp(cursor::edit::SetProperties { cursor::PropertyChange::section_patch(std::move(patch), dialog.apply_to) }));
    }
}

}
