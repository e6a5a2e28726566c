/*
 * Holds the behaviour common to the dialogs and the per-frame step that runs the open one. Each
 * frame modal_step takes the dialog out of its slot, applies Escape or Enter, draws header, tabs,
 * contents and footer, and puts it back unless its close flag is set. The widgets edit values
 * inside the Modal; OK and Enter both go through submit, which dispatches by kind and then closes.
 * What differs between kinds is chosen by switches on kind(), which is the variant's index.
 */
#include "quarvel/uis/modals/Modal.h"

#include "quarvel/DocumentManager.h"
#include "document/Editor.h"
#include "platform/Controls.h"
#include "platform/DialogFocus.h"
#include "platform/Icon.h"
#include "platform/InputQueue.h"
#include "platform/InterfaceFonts.h"
#include "platform/ItemRects.h"
#include "platform/ToolkitColor.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/Palette.h"
#include "quarvel/Frame.h"
#include "quarvel/uis/modals/HyperlinkDialog.h"
#include "quarvel/uis/modals/MatterDialog.h"
#include "quarvel/uis/modals/PageSetupDialog.h"
#include "quarvel/uis/modals/Picker.h"

#include <array>
#include <imgui.h>
#include <imgui_internal.h>

namespace quarvel::app {

namespace {

// In these tables the value is what the tab bar stores in the dialog's tab byte and the key is the
// label to translate. They are static because tabs() returns a span over them.
constexpr std::array<Modal::Tab, 2> font_tabs { {
    { 0, "modals.formatting.font.font" },
    { 1, "modals.formatting.font.advanced" },
} };
constexpr std::array<Modal::Tab, 2> paragraph_tabs { {
    { 0, "menus.formatting.paragraph.indents_and_spacing" },
    { 1, "menus.formatting.paragraph.line_and_page_breaks" },
} };
constexpr std::array<Modal::Tab, 3> page_setup_tabs { {
    { 0, "modals.page_setup.margins" },
    { 1, "modals.page_setup.paper" },
    { 2, "modals.page_setup.layout" },
} };

// The window's inner margins: 20 points left and right, 16 above and below.
ImVec2 const window_padding { 20, 16 };
// The least size of a footer button; a longer label or a taller frame makes it grow.
ImVec2 const footer_button { 72, 22 };

// The pointers are not null because kind() is the variant's index. That holds only while the Kind
// enumerators stand in the same order as the variant's alternatives. Every branch must return the
// same type.
template<typename Visit>
decltype(auto) visit_kind(Modal& modal, Visit&& visit)
{
    switch (modal.kind()) {
    case Modal::Kind::Hyperlink: return visit(*modal.get<Modal::Hyperlink>());
    case Modal::Kind::Font: return visit(*modal.get<Modal::Font>());
    case Modal::Kind::Matter: return visit(*modal.get<Modal::Matter>());
    case Modal::Kind::Paragraph: return visit(*modal.get<Modal::Paragraph>());
    case Modal::Kind::PageSetup: return visit(*modal.get<Modal::PageSetup>());
    }
    __builtin_unreachable();
}

// The header row: the title on the left, the close glyph on the right.
void header_row(Modal& modal, platform::InterfaceFonts const& fonts)
{
    // Kept before the title is drawn, so the close glyph can be put back on the same row.
    float const row_top = ImGui::GetCursorPosY();
    float const right = ImGui::GetContentRegionMax().x;
    ImGui::AlignTextToFramePadding();
    Modal::title(modal);

    ImFont* font = fonts.font(platform::TextStyle::Body);
    if (font)
        ImGui::PushFont(font);
    std::string const glyph = platform::icon_text(platform::Icon::Close);
    ImVec2 const size = ImGui::CalcTextSize(glyph.c_str());
    float const height = ImGui::GetFrameHeight();
    ImGui::SameLine();
    ImGui::SetCursorPos(ImVec2(right - size.x, row_top));
    ImVec2 const at = ImGui::GetCursorScreenPos();
    // The button draws nothing itself. The record and the hover test below both refer to the last
    // item, so no other widget may come between them.
    if (ImGui::InvisibleButton("##modal_close", ImVec2(size.x, height)))
        modal.close();
    platform::ItemRects::record_last_item("Close dialog");
    ImU32 const color = ImGui::GetColorU32(ImGui::IsItemHovered() ? ImGuiCol_Text : ImGuiCol_TextDisabled);
    // The glyph is centred in the row by hand: with a frame height of 20 and a glyph height of 14
    // it starts 3 below the top.
    ImGui::GetWindowDrawList()->AddText(ImVec2(at.x, at.y + (height - size.y) / 2), color, glyph.c_str());
    if (font)
        ImGui::PopFont();
}

void tab_bar(Modal& modal)
{
    uint8_t* selected = modal.tab();
    // A kind without tabs gets neither the bar nor the separator under it.
    if (!selected)
        return;
    bool first = true;
    for (auto const& tab : modal.tabs()) {
        if (!first)
            ImGui::SameLine();
        first = false;
        std::string label = std::string(tr(tab.key)) + "##modal_tab";
        // The last argument leaves the text after ## out of the measured width, so the suffix
        // takes no room.
        ImVec2 const size = ImGui::CalcTextSize(label.c_str(), nullptr, true);
        // Keeps the tabs' identifiers apart even if two labels translate to the same text.
        ImGui::PushID(tab.value);
        if (platform::selectable(label.c_str(), tr(tab.key), *selected == tab.value, size) && *selected != tab.value)
            *selected = tab.value;
        ImGui::PopID();
    }
    dialog_separator();
}

void contents(Modal& modal, platform::InterfaceFonts const& fonts)
{
    switch (modal.kind()) {
    case Modal::Kind::Hyperlink: {
        auto& hyperlink = *modal.get<Modal::Hyperlink>();
        // EndTable may be called only when BeginTable returned true, and the form's rows need the
        // open table.
        if (ImGui::BeginTable("##hyperlink_form", 2)) {
            hyperlink_form(hyperlink.display, hyperlink.link);
            ImGui::EndTable();
        }
        break;
    }
    case Modal::Kind::Font:
        font_body(*modal.get<Modal::Font>(), fonts);
        break;
    case Modal::Kind::Matter:
        matter_form(*modal.get<Modal::Matter>());
        break;
    case Modal::Kind::Paragraph:
        paragraph_body(*modal.get<Modal::Paragraph>(), fonts);
        break;
    case Modal::Kind::PageSetup:
        page_setup_body(*modal.get<Modal::PageSetup>());
        break;
    }
}

bool popup_open()
{
    // With these two flags the toolkit ignores the name and reports a popup of any identifier at
    // any level.
    return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

}

Modal::PageSetup Modal::PageSetup::open(docx::SectPr const& section, docx::Settings const& settings, bool several_sections)
{
    // The page size and margins are edited in place: a section without them gets the values
    // the layout uses, in both copies, so that opening alone changes nothing.
    docx::SectPr edited(section);
    if (!edited.pg_sz())
        edited.set(docx::PgSz::make(edited.page_size()));
    if (!edited.pg_mar())
        edited.set(docx::PgMar::make(edited.page_margins()));
    // Initialisers run in the order written, so the section is copied before the same object is
    // moved into the initial copy. With several sections the scope starts at the target section,
    // otherwise at the whole document.
    return PageSetup {
        .section = docx::SectPr(edited),
        .initial_section = std::move(edited),
        .settings = docx::Settings(settings),
        .initial_settings = docx::Settings(settings),
        .several_sections = several_sections,
        .apply_to = several_sections ? cursor::SectionScope::Target : cursor::SectionScope::WholeDocument,
    };
}

bool Modal::closing() const
{
    // The generic lambda compiles only if each alternative has a close member, so a new kind must
    // carry one.
    return std::visit([](auto const& kind) { return kind.close; }, m_value);
}

void Modal::close()
{
    std::visit([](auto& kind) { kind.close = true; }, m_value);
}

// The key also identifies the dialog to DialogFocus::begin, where inserting and editing a
// hyperlink therefore count as different names.
std::string_view Modal::title_key() const
{
    switch (kind()) {
    case Kind::Hyperlink: return get<Hyperlink>()->insert ? "modals.hyperlink.insert_hyperlink" : "modals.hyperlink.edit_hyperlink";
    case Kind::Font: return "menus.format.font";
    case Kind::Matter: return "modals.dms.open_matter";
    case Kind::Paragraph: return "menus.format.paragraph";
    case Kind::PageSetup: return "menus.format.page_setup";
    }
    return {};
}

// The width inside the margins; modal_step adds 20 on each side, so the font dialog's 400 becomes
// a window 440 wide.
float Modal::content_width() const
{
    switch (kind()) {
    case Kind::Font: return 400;
    case Kind::Paragraph: return paragraph_content_width();
    case Kind::Matter: return 250;
    case Kind::Hyperlink:
    case Kind::PageSetup: return 350;
    }
    return 350;
}

// Also without margins: 150 becomes 182 and 450 becomes 482 once 16 is added above and below.
float Modal::content_height() const
{
    return kind() == Kind::Matter ? 150 : 450;
}

std::span<Modal::Tab const> Modal::tabs() const
{
    switch (kind()) {
    case Kind::Font: return font_tabs;
    case Kind::Paragraph: return paragraph_tabs;
    case Kind::PageSetup: return page_setup_tabs;
    case Kind::Hyperlink:
    case Kind::Matter: return {};
    }
    return {};
}

// The pointer leads into this Modal's own value, so it must not be kept once the Modal is moved or
// replaced, as modal_step does every frame.
uint8_t* Modal::tab()
{
    switch (kind()) {
    case Kind::Font: return &get<Font>()->tab;
    case Kind::Paragraph: return &get<Paragraph>()->tab;
    case Kind::PageSetup: return &get<PageSetup>()->tab;
    case Kind::Hyperlink:
    case Kind::Matter: return nullptr;
    }
    return nullptr;
}

void Modal::title(Modal const& modal)
{
    auto const title = tr(modal.title_key());
    ImGui::TextUnformatted(title.data(), title.data() + title.size());
}

// The footer comes last so that an OK click submits values already holding this frame's edits from
// the contents.
void Modal::body(Modal& modal, ModalTargets const& targets, platform::InterfaceFonts const& fonts)
{
    header_row(modal, fonts);
    dialog_separator();
    tab_bar(modal);
    contents(modal, fonts);
    footer(modal, targets);
}

void Modal::footer(Modal& modal, ModalTargets const& targets)
{
    // Bottom right of the content area: OK to the left of Cancel.
    auto const cancel = tr("cancel");
    auto const ok = tr("OK");
    ImGuiStyle const& style = ImGui::GetStyle();
    // With a frame padding of 4, a label 30 wide needs 38 and gets the minimum of 72, while one 80
    // wide gets 88.
    auto width_of = [&](std::string_view label) {
        return std::max(footer_button.x, ImGui::CalcTextSize(label.data(), label.data() + label.size()).x + style.FramePadding.x * 2);
    };
    float const height = std::max(footer_button.y, ImGui::GetFrameHeight());
    float const cancel_width = width_of(cancel);
    float const ok_width = width_of(ok);
    ImVec2 const corner = ImGui::GetContentRegionMax();
    // Worked from the right edge: at 370, with two buttons of 72 and a spacing of 8, OK starts at
    // 218 and Cancel ends at the edge.
    ImGui::SetCursorPos(ImVec2(corner.x - cancel_width - style.ItemSpacing.x - ok_width, corner.y - height));

    std::string const ok_label = std::string(ok) + "##modal_ok";
    // OK in the selected style: the accent colour.
    ImGui::PushStyleColor(ImGuiCol_Button, platform::toolkit_color(Palette::accent));
    // The hovered colour is the same accent, so OK keeps its look under the pointer. Both colours
    // are popped before Cancel is drawn.
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, platform::toolkit_color(Palette::accent));
    bool const submitted = platform::button(ok_label.c_str(), ok, ImVec2(ok_width, height));
    ImGui::PopStyleColor(2);
    ImGui::SameLine();
    std::string const cancel_label = std::string(cancel) + "##modal_cancel";
    if (platform::button(cancel_label.c_str(), cancel, ImVec2(cancel_width, height)))
        modal.close();
    // Held back until both buttons are drawn, so the submit runs after the footer's layout and
    // colour changes are finished.
    if (submitted)
        submit(modal, targets);
}

void Modal::submit(Modal& modal, ModalTargets const& targets)
{
    visit_kind(modal, [&](auto& kind) {
        using Kind = std::decay_t<decltype(kind)>;
        // The branch is chosen at compile time for each alternative. The final else stands for
        // page setup, so a new kind needs its own branch before it.
        if constexpr (std::is_same_v<Kind, Hyperlink>)
            submit_hyperlink(kind, targets);
        else if constexpr (std::is_same_v<Kind, Font>)
            submit_font(kind, targets.documents, targets.editor);
        else if constexpr (std::is_same_v<Kind, Matter>)
            submit_matter(kind, targets);
        else if constexpr (std::is_same_v<Kind, Paragraph>)
            submit_paragraph(kind, targets.documents, targets.editor);
        else
            submit_page_setup(kind, targets.documents, targets.editor);
    });
    // Closes whatever the kind's submit did, even when no document was focused and nothing was
    // queued.
    modal.close();
}

void Modal::submit_hyperlink(Hyperlink& hyperlink, ModalTargets const& targets)
{
    auto focused = targets.documents.focused();
    if (!focused)
        return;
    // Both operations take the shown text first and the address second, the reverse of the field
    // order in Hyperlink.
    if (hyperlink.insert)
        targets.editor.queue_operation(*focused, cursor::EditOp(cursor::edit::InsertHyperlink { hyperlink.display, hyperlink.link }));
    else
        targets.editor.queue_operation(*focused, cursor::EditOp(cursor::edit::EditHyperlink { hyperlink.display, hyperlink.link }));
}

void modal_step(ModalTargets const& targets, Frame& frame)
{
    if (!targets.modal)
        return;
    // The slot is empty while the step runs. A dialog stored there meanwhile is overwritten if
    // this one stays open, but remains if this one closes.
    Modal modal = std::move(*targets.modal);
    targets.modal.reset();

    // Tab moves among the dialog's controls, and Enter on a focused button or list is theirs;
    // an open popup (a picker's list) takes Escape and Enter first.
    auto const keys = platform::DialogFocus::begin(modal.title_key(), frame.input, popup_open());
    if (keys.close)
        modal.close();
    // Escape is applied first, so when both keys arrive in one frame the dialog closes without
    // submitting. After a submit the dialog is still drawn for the rest of this frame.
    if (keys.submit && !modal.closing())
        Modal::submit(modal, targets);

    ImGuiViewport const* viewport = ImGui::GetMainViewport();
    // The pivot of one half puts the window's middle, not its corner, on the viewport's centre. It
    // is set each frame, so the dialog follows a resized window.
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(modal.content_width() + window_padding.x * 2, modal.content_height() + window_padding.y * 2));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, window_padding);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 255));
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse
        | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;
    bool const shown = ImGui::Begin("modal_inner", nullptr, flags);
    // The margins and fill are the window's own, not those of the popups it opens.
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    if (shown) {
        // Above the panels, but under the popups it opens.
        if (!popup_open())
            ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        // Focus is taken only on the first frame shown; taking it every frame would pull it away
        // from the popups the dialog opens.
        if (ImGui::IsWindowAppearing())
            ImGui::SetWindowFocus();
        Modal::body(modal, targets, frame.fonts);
    }
    // Must be called even when Begin returned false, so it stands outside the condition.
    ImGui::End();
    platform::DialogFocus::end();

    if (!modal.closing()) {
        targets.modal = std::move(modal);
        return;
    }
    // The dialog's field lets go of the keyboard with it: what was typed after the close is
    // the next owner's.
    if (ImGui::GetActiveID() != 0)
        ImGui::ClearActiveID();
}

}
