#include "quarvel/uis/bars/FormatInsertMenus.h"

#include "quarvel/DocumentManager.h"
#include "document/Editor.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/Frame.h"
#include "quarvel/Palette.h"
#include "quarvel/Commands.h"
#include "quarvel/uis/modals/HyperlinkDialog.h"
#include "quarvel/uis/modals/PageSetupDialog.h"
#include "rendering/fonts/FontRegistry.h"

#include <algorithm>
#include <imgui.h>

namespace quarvel::app {

namespace {

using platform::Icon;
using platform::KeyboardShortcut;
namespace edit = cursor::edit;

constexpr InsertEntry first_group[] = { InsertEntry::Table, InsertEntry::Comment, InsertEntry::Footnote, InsertEntry::Endnote, InsertEntry::Hyperlink,
    InsertEntry::Header, InsertEntry::Footer };
constexpr InsertEntry breaks[] = { InsertEntry::PageBreak, InsertEntry::SectionBreak };

MenuEntry entry(std::string_view key, std::optional<Icon> icon, std::optional<KeyboardShortcut> shortcut, bool ellipsis)
{
    return MenuEntry { .label = tr(key), .icon_color = Palette::grey, .shortcut = shortcut, .icon = icon, .ellipsis = ellipsis };
}

void minimum_width()
{
    ImGui::Dummy(ImVec2(MenuEntryButton::min_menu_width - 2 * ImGui::GetStyle().WindowPadding.x, 0));
}

// Runs `body` with the focused document's record: through the caller's guard when it holds
// that document's, else under a read lock of its own.
template<typename Body>
void with_focused(FormatTargets const& targets, HeldDocument const* held, Body const& body)
{
    auto focused = targets.documents.focused();
    if (!focused)
        return;
    if (held && held->handle == *focused) {
        body(*focused, held->record);
        return;
    }
    auto guard = focused->read();
    body(*focused, *guard);
}

}

Modal format_dialog(FormatTargets const& targets, FormatEntry format, HeldDocument const& focused)
{
    auto const& formatting = targets.editor.formatting;
    switch (format) {
    case FormatEntry::PageSetup:
        return page_setup_dialog(focused.record.docx, formatting.section ? &*formatting.section : nullptr);
    case FormatEntry::Paragraph: {
        std::vector<docx::Style> styles;
        styles.reserve(formatting.styles.size());
        for (auto const& style : formatting.styles)
            styles.push_back(docx::Style(style));
        docx::PPr const none {};
        return Modal(ParagraphModal::open(formatting.paragraph ? *formatting.paragraph : none, std::move(styles)));
    }
    case FormatEntry::Font:
        break;
    }
    docx::RPr const none {};
    return Modal(FontModal::open(formatting.run ? *formatting.run : none, font_dialog_names(targets.fonts), focused.handle));
}

std::vector<FormatEntry> format_entries(cursor::CursorFormatting const& formatting)
{
    std::vector<FormatEntry> entries;
    if (formatting.section)
        entries.push_back(FormatEntry::PageSetup);
    if (formatting.paragraph)
        entries.push_back(FormatEntry::Paragraph);
    if (formatting.run)
        entries.push_back(FormatEntry::Font);
    return entries;
}

MenuEntry format_menu_entry(FormatEntry format)
{
    switch (format) {
    case FormatEntry::PageSetup:
        return entry("menus.format.page_setup", std::nullopt, std::nullopt, true);
    case FormatEntry::Paragraph:
        return entry("menus.format.paragraph", Icon::Paragraph, std::nullopt, true);
    case FormatEntry::Font:
        return entry("menus.format.font", Icon::TextFormat, std::nullopt, true);
    }
    return {};
}

std::vector<std::string> font_dialog_names(rendering::FontRegistry const& fonts)
{
    std::vector<std::string> names;
    names.reserve(fonts.system_families.size());
    for (auto const& [lower, family] : fonts.system_families)
        names.push_back(family.name);
    std::sort(names.begin(), names.end());
    return names;
}

MenuEntry insert_menu_entry(InsertEntry insert)
{
    switch (insert) {
    case InsertEntry::Table:
        return entry("menus.insert.table", Icon::Table, std::nullopt, false);
    case InsertEntry::Comment:
        return entry("menus.insert.comment", Icon::Comment, command_chord(CommandId::insert_comment), false);
    case InsertEntry::Footnote:
        return entry("menus.insert.footnote", std::nullopt, command_chord(CommandId::insert_footnote), false);
    case InsertEntry::Endnote:
        return entry("menus.insert.endnote", std::nullopt, std::nullopt, false);
    case InsertEntry::Hyperlink:
        return entry("menus.insert.hyperlink", Icon::AddLink, std::nullopt, true);
    case InsertEntry::Header:
        return entry("menus.insert.header", std::nullopt, std::nullopt, false);
    case InsertEntry::Footer:
        return entry("menus.insert.footer", std::nullopt, std::nullopt, false);
    case InsertEntry::PageBreak:
        return entry("menus.insert.break.page", std::nullopt, command_chord(CommandId::page_break), false);
    case InsertEntry::SectionBreak:
        return entry("menus.insert.break.section", std::nullopt, std::nullopt, false);
    }
    return {};
}

std::optional<cursor::EditOp> insert_operation(InsertEntry insert)
{
    switch (insert) {
    case InsertEntry::Table:
        return cursor::EditOp(edit::InsertTable { .rows = 1, .columns = 2 });
    case InsertEntry::Comment:
        return cursor::EditOp(edit::InsertComment {});
    case InsertEntry::Footnote:
        return cursor::EditOp(edit::InsertFootnote {});
    case InsertEntry::Endnote:
        return cursor::EditOp(edit::InsertEndnote {});
    case InsertEntry::Hyperlink:
        return std::nullopt;
    case InsertEntry::Header:
        return cursor::EditOp(edit::EditHeader {});
    case InsertEntry::Footer:
        return cursor::EditOp(edit::EditFooter {});
    case InsertEntry::PageBreak:
        return cursor::EditOp(edit::InsertPageBreak {});
    case InsertEntry::SectionBreak:
        return cursor::EditOp(edit::InsertSectionBreak {});
    }
    return std::nullopt;
}

bool insert_allowed(document::OpenDocument const& document)
{
    return !document.read_only && document.cursor.container.kind == rendering::StoryKind::Body;
}

void format_menu(FormatTargets const& targets, Frame& frame, HeldDocument const* held)
{
    minimum_width();
    // The formatting at the focused caret, kept current by the frame's pump; read without a
    // lock, as the status bar does.
    auto const entries = format_entries(targets.editor.formatting);
    std::optional<FormatEntry> chosen;
    for (auto format : entries) {
        if (menu_entry(format_menu_entry(format), frame.fonts))
            chosen = format;
    }
    if (!chosen)
        return;
    with_focused(targets, held, [&](document::DocumentHandle const& handle, document::OpenDocument const& record) {
        targets.modal = format_dialog(targets, *chosen, HeldDocument { handle, record });
    });
}

bool insert_menu_enabled(FormatTargets const& targets, HeldDocument const* held)
{
    bool allowed = false;
    with_focused(targets, held, [&](document::DocumentHandle const&, document::OpenDocument const& record) { allowed = insert_allowed(record); });
    return allowed;
}

void insert_menu_items(FormatTargets const& targets, Frame& frame, HeldDocument const* held)
{
    minimum_width();
    std::optional<InsertEntry> chosen;
    for (auto insert : first_group) {
        if (menu_entry(insert_menu_entry(insert), frame.fonts))
            chosen = insert;
    }
    ImGui::Separator();
    auto const breaks_label = tr("menus.insert.break");
    ImGui::TextUnformatted(breaks_label.data(), breaks_label.data() + breaks_label.size());
    for (auto insert : breaks) {
        if (menu_entry(insert_menu_entry(insert), frame.fonts))
            chosen = insert;
    }
    if (!chosen)
        return;
    if (*chosen == InsertEntry::Hyperlink) {
        targets.modal = insert_hyperlink_dialog();
        return;
    }
    with_focused(targets, held, [&](document::DocumentHandle const& handle, document::OpenDocument const& record) {
        targets.editor.queue_operation(handle, record, std::move(*insert_operation(*chosen)));
    });
}

void insert_submenu(FormatTargets const& targets, Frame& frame, HeldDocument const* held)
{
    MenuEntry row { .label = tr("menus.insert"), .icon_color = Palette::grey, .enabled = insert_menu_enabled(targets, held) };
    if (!MenuEntryButton::begin_submenu(row, frame.fonts))
        return;
    insert_menu_items(targets, frame, held);
    MenuEntryButton::end_submenu();
}

}
