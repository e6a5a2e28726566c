#include "MenuFixture.h"

#include "cursor/CursorFixture.h"
#include "cursor/ModelValues.h"
#include "docx/core/PartReader.h"
#include "quarvel/uis/bars/FormatInsertMenus.h"
#include "rendering/fonts/FontRegistry.h"
#include "rendering/fonts/SystemFontScan.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

using namespace quarvel;
using app::FormatEntry;
using app::InsertEntry;
using app::Modal;

namespace {

std::string const footnotes = "docx/mammoth/footnotes.docx";
std::string const no_settings = "docx/python-docx/features_steps_test_files_set-no-settings-part.docx";
std::string const theme_fonts = "docx/poi/Bug54771a.docx";

std::string written_rpr(docx::RPr const& properties)
{
    return docx::write_element_to_string(docx::Element::make<docx::RPr>(cursor::values::clone(properties)));
}

}

class FormatInsertMenus : public quarvel::test::MenuFixture {
protected:
    void format_body(app::HeldDocument const* held) { app::format_menu(application->menu_targets().format, context, held); }
    void insert_body(app::HeldDocument const* held) { app::insert_menu_items(application->menu_targets().format, context, held); }
};

namespace {

// Ends the process when `work` has not finished in time: a drawing that waits for a lock it
// already holds would otherwise hang the test run.
template<typename Work>
void within_seconds(int seconds, char const* what, Work const& work)
{
    std::mutex mutex;
    std::condition_variable done_changed;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!done_changed.wait_for(lock, std::chrono::seconds(seconds), [&] { return done; })) {
            std::fprintf(stderr, "%s did not finish within %d seconds: a lock was taken twice\n", what, seconds);
            std::fflush(stderr);
            std::_Exit(1);
        }
    });
    work();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    done_changed.notify_all();
    watchdog.join();
}

// A thread asking for the document's write lock; started() returns once it waits.
class WaitingWriter {
public:
    explicit WaitingWriter(document::DocumentHandle handle)
        : m_handle(std::move(handle))
        , m_thread([this] { auto guard = m_handle.write(); })
    {
    }
    ~WaitingWriter() { m_thread.join(); }
    // Whether the writer waits now: new readers are held back.
    bool waiting() const { return !m_handle.try_read().has_value(); }

private:
    document::DocumentHandle m_handle;
    std::thread m_thread;
};

}

TEST(FormatMenu, EntriesFollowTheFormattingAtTheCaret)
{
    cursor::CursorFormatting formatting;
    EXPECT_TRUE(app::format_entries(formatting).empty());
    formatting.paragraph = docx::PPr {};
    formatting.run = docx::RPr {};
    EXPECT_EQ(app::format_entries(formatting), (std::vector { FormatEntry::Paragraph, FormatEntry::Font }));
    formatting.section = docx::SectPr::make_default();
    EXPECT_EQ(app::format_entries(formatting), (std::vector { FormatEntry::PageSetup, FormatEntry::Paragraph, FormatEntry::Font }));
    auto paragraph = app::format_menu_entry(FormatEntry::Paragraph);
    EXPECT_EQ(paragraph.label, "Paragraph");
    EXPECT_TRUE(paragraph.ellipsis);
    EXPECT_EQ(paragraph.icon, platform::Icon::Paragraph);
    EXPECT_FALSE(app::format_menu_entry(FormatEntry::PageSetup).icon);
}

TEST(FormatMenu, FontNamesAreTheFamiliesAsTheirFontsSpellThem)
{
    rendering::FontRegistry fonts;
    auto add = [&](std::string key, std::string family, rendering::FontStyle style) {
        fonts.system_fonts[key] = rendering::SystemFont { .display_name = key, .family = std::move(family), .style = style };
    };
    add("liberation serif", "Liberation Serif", rendering::FontStyle::Regular);
    add("liberation serif bold", "Liberation Serif", rendering::FontStyle::Bold);
    add("calibri bold", "Calibri", rendering::FontStyle::Bold);
    add("calibri", "Calibri", rendering::FontStyle::Regular);
    add("d050000l", "D050000L", rendering::FontStyle::Regular);
    add("arial bold", "Arial", rendering::FontStyle::Bold);
    add("zeta", "zeta", rendering::FontStyle::Regular);
    add("a face without a family", "", rendering::FontStyle::Regular);
    fonts.system_families = rendering::SystemFontScan::families(fonts.system_fonts);
    // A face that was loaded has left the index; its family stays listed.
    fonts.system_fonts.erase("calibri");
    // Each family once, byte-wise sorted (upper-case initials first); no face names.
    EXPECT_EQ(app::font_dialog_names(fonts), (std::vector<std::string> { "Arial", "Calibri", "D050000L", "Liberation Serif", "zeta" }));
}

TEST(InsertMenu, EntriesAndTheirEdits)
{
    struct Case {
        InsertEntry entry;
        char const* label;
        size_t op_kind;
    };
    auto kind_of = [](auto op) { return cursor::EditOp(op).kind(); };
    Case const cases[] = {
        { InsertEntry::Table, "Table", kind_of(cursor::edit::InsertTable {}) },
        { InsertEntry::Comment, "Comment", kind_of(cursor::edit::InsertComment {}) },
        { InsertEntry::Footnote, "Footnote", kind_of(cursor::edit::InsertFootnote {}) },
        { InsertEntry::Endnote, "Endnote", kind_of(cursor::edit::InsertEndnote {}) },
        { InsertEntry::Header, "Header", kind_of(cursor::edit::EditHeader {}) },
        { InsertEntry::Footer, "Footer", kind_of(cursor::edit::EditFooter {}) },
        { InsertEntry::PageBreak, "Page", kind_of(cursor::edit::InsertPageBreak {}) },
        { InsertEntry::SectionBreak, "Section", kind_of(cursor::edit::InsertSectionBreak {}) },
    };
    for (auto const& c : cases) {
        auto op = app::insert_operation(c.entry);
        ASSERT_TRUE(op) << c.label;
        EXPECT_EQ(op->kind(), c.op_kind) << c.label;
        EXPECT_EQ(app::insert_menu_entry(c.entry).label, c.label);
    }
    auto table = app::insert_operation(InsertEntry::Table);
    EXPECT_EQ(table->get<cursor::edit::InsertTable>()->rows, 1u);
    EXPECT_EQ(table->get<cursor::edit::InsertTable>()->columns, 2u);
    EXPECT_FALSE(app::insert_operation(InsertEntry::Hyperlink));
    EXPECT_TRUE(app::insert_menu_entry(InsertEntry::Hyperlink).ellipsis);
    EXPECT_EQ(app::insert_menu_entry(InsertEntry::Comment).shortcut->format(), "Ctrl+Q");
}

TEST_F(FormatInsertMenus, InsertIsDisabledWithTheCaretInANoteAndFormatStillOffered)
{
    auto handle = open(footnotes);
    EXPECT_TRUE(app::insert_menu_enabled(application->menu_targets().format, nullptr));
    {
        // In the document's first footnote.
        auto record = handle.write();
        record->cursor = cursor::Cursor::start_of(cursor::Story::footnote(1));
        EXPECT_FALSE(app::insert_allowed(*record));
        application->editor.formatting = cursor::cursor_formatting(record->cursor, record->docx);
    }
    EXPECT_FALSE(app::insert_menu_enabled(application->menu_targets().format, nullptr));
    auto entries = app::format_entries(application->editor.formatting);
    EXPECT_NE(std::find(entries.begin(), entries.end(), FormatEntry::Paragraph), entries.end());
    EXPECT_NE(std::find(entries.begin(), entries.end(), FormatEntry::Font), entries.end());
    // A read-only document refuses Insert in its body too.
    {
        auto record = handle.write();
        record->cursor = cursor::Cursor::start_of(cursor::Story::body());
        record->read_only = true;
    }
    EXPECT_FALSE(app::insert_menu_enabled(application->menu_targets().format, nullptr));
}

TEST_F(FormatInsertMenus, APackageWithoutSettingsStillOffersEveryEntry)
{
    auto handle = open(no_settings);
    EXPECT_EQ(app::format_entries(application->editor.formatting), (std::vector { FormatEntry::PageSetup, FormatEntry::Paragraph, FormatEntry::Font }));
    // The body's rows open the dialogs, each in place of the one open.
    auto held_record = handle.read();
    app::HeldDocument held { handle, *held_record };
    auto body = [&] { format_body(&held); };
    click(row(1, 1), body);
    ASSERT_TRUE(application->furniture.modal);
    EXPECT_EQ(application->furniture.modal->kind(), Modal::Kind::Paragraph);
    click(row(2, 1), body);
    ASSERT_TRUE(application->furniture.modal);
    ASSERT_EQ(application->furniture.modal->kind(), Modal::Kind::Font);
    EXPECT_TRUE(application->furniture.modal->get<Modal::Font>()->document == handle);
    click(row(0, 1), body);
    ASSERT_TRUE(application->furniture.modal);
    ASSERT_EQ(application->furniture.modal->kind(), Modal::Kind::PageSetup);
    auto const* page = application->furniture.modal->get<Modal::PageSetup>();
    // The package has no settings: the dialog starts from empty ones.
    EXPECT_FALSE(page->settings.holds_anything());
    EXPECT_FALSE(page->initial_settings.holds_anything());
    EXPECT_EQ(application->editor.queued(), 0u);
}

TEST_F(FormatInsertMenus, TheFontDialogKeepsTheThemeFontsOfTheRun)
{
    auto handle = open(theme_fonts);
    auto const& run = application->editor.formatting.run;
    ASSERT_TRUE(run);
    auto modal = app::format_dialog(application->menu_targets().format, FormatEntry::Font, { handle, *handle.read() });
    auto const* font = modal.get<Modal::Font>();
    ASSERT_TRUE(font);
    // The caret's run names its fonts by the theme's major font: the dialog keeps those
    // attributes as they are, unresolved.
    EXPECT_NE(written_rpr(*run).find("w:asciiTheme=\"majorHAnsi\""), std::string::npos) << written_rpr(*run);
    EXPECT_EQ(written_rpr(font->run_properties), written_rpr(*run));
    EXPECT_EQ(written_rpr(font->initial_run_properties), written_rpr(*run));
    EXPECT_FALSE(font->font_names.empty());
    EXPECT_TRUE(std::is_sorted(font->font_names.begin(), font->font_names.end()));
}

TEST_F(FormatInsertMenus, InsertRowsQueueAtTheSelectionAndHyperlinkOpensItsDialog)
{
    auto handle = open(footnotes);
    auto body = [&] { insert_body(nullptr); };
    click(row(0, 1), body);
    ASSERT_EQ(application->editor.queued(), 1u);
    auto const& queued = application->editor.queue().front();
    EXPECT_TRUE(queued.document == handle);
    EXPECT_EQ(queued.request.op.kind(), cursor::EditOp(cursor::edit::InsertTable {}).kind());
    // Hyperlink, the fifth row, opens the insert dialog and queues nothing.
    application->furniture.modal = Modal(Modal::Matter {});
    click(row(4, 1), body);
    ASSERT_TRUE(application->furniture.modal);
    ASSERT_EQ(application->furniture.modal->kind(), Modal::Kind::Hyperlink);
    EXPECT_TRUE(application->furniture.modal->get<Modal::Hyperlink>()->insert);
    EXPECT_EQ(application->editor.queued(), 1u);
    EXPECT_GE(ImGui::FindWindowByName("##menu_body")->Size.x, app::MenuEntryButton::min_menu_width);
}

TEST_F(FormatInsertMenus, UnderTheCallersGuardTheBodiesDrawAndActWhileAWriterWaits)
{
    auto handle = open(no_settings);
    within_seconds(20, "the Format and Insert bodies", [&] {
        std::optional<document::DocumentHandle::ReadGuard> guard(handle.read());
        app::HeldDocument held { handle, **guard };
        WaitingWriter writer(handle);
        while (!writer.waiting())
            std::this_thread::yield();
        // Format > Paragraph, then Insert > Table, both while the writer waits.
        click(row(1, 1), [&] { format_body(&held); });
        EXPECT_TRUE(application->furniture.modal && application->furniture.modal->kind() == Modal::Kind::Paragraph);
        click(row(0, 1), [&] { insert_body(&held); });
        EXPECT_EQ(application->editor.queued(), 1u);
        EXPECT_TRUE(app::insert_menu_enabled(application->menu_targets().format, &held));
        EXPECT_TRUE(writer.waiting());
        // The writer goes on once the guard is released.
        guard.reset();
    });
}

TEST_F(FormatInsertMenus, TheCanvasMenuDrawsItsFormatAndInsertRowsWhileAWriterWaits)
{
    auto handle = open(no_settings);
    int drawn = 0;
    within_seconds(20, "the canvas menu", [&] {
        std::optional<WaitingWriter> writer;
        app::ContextMenuHooks hooks {
            .format_entries =
                [&](app::HeldDocument const& held) {
                    // The writer comes while the menu holds its guard.
                    writer.emplace(handle);
                    while (!writer->waiting())
                        std::this_thread::yield();
                    format_body(&held);
                    ++drawn;
                },
            .insert_entries =
                [&](app::HeldDocument const& held) {
                    app::insert_submenu(application->menu_targets().format, context, &held);
                    ++drawn;
                },
        };
        app::MenuOutcome outcome;
        draw([&] {
            app::canvas_context_menu({ application->document_manager, application->editor, application->pasteboard, application->comparison, application->commands }, handle, toolkit.fonts,
                hooks, outcome);
        });
        writer.reset();
    });
    EXPECT_EQ(drawn, 2);
}
