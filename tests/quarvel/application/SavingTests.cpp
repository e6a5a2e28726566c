#include "FrameTestSupport.h"

#include "platform/Key.h"
#include "quarvel/panels/SettingsPanel.h"
#include "translations/CurrentLocale.h"
#include "support/TestSupport.h"
#include "platform/Modifiers.h"

using namespace quarvel;
using quarvel::platform::Key;
using quarvel::platform::Modifiers;
using quarvel::test::read_text;
using quarvel::test::TemporaryDirectory;

namespace {

using quarvel::test::single_paragraph_source;

}

class Saving : public quarvel::test::FrameFixture {
protected:
    // A copy of the corpus file, opened, focused and typed into.
    document::DocumentHandle open_edited(std::string const& name, std::function<void(document::OpenDocument&)> adjust = {})
    {
        auto path = folder.path() / name;
        std::filesystem::copy_file(single_paragraph_source, path, std::filesystem::copy_options::overwrite_existing);
        // The corpus is read-only; the copy is the user's own file.
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        auto document = load(path.string());
        if (adjust)
            adjust(document);
        auto handle = application->open_focused(std::move(document));
        frame();
        application->editor.queue_operation(handle, cursor::EditOp(cursor::edit::InsertText { "abc" }));
        frame();
        // A read-only document takes no edits.
        EXPECT_EQ(handle.read()->has_unsaved_changes(), !handle.read()->read_only);
        return handle;
    }

    void press_save()
    {
        input.push_key_press(Key::S, Modifiers::ctrl() | Modifiers::command());
        frame();
    }

    TemporaryDirectory folder { "quarvel-saving" };
};

TEST_F(Saving, CtrlSWritesOnceAndPutsThePathFirst)
{
    auto handle = open_edited("memo.docx");
    std::string const path = (folder.path() / "memo.docx").string();
    std::string const before = read_text(path);
    press_save();
    EXPECT_FALSE(handle.read()->has_unsaved_changes()) << dialogs.shown_title() << " " << (application->messages.errors.empty() ? "" : application->messages.errors.back());
    EXPECT_FALSE(application->commands.save_asked(handle));
    EXPECT_TRUE(read_text(path) != before) << "the file was not written";
    EXPECT_EQ(application->storage.files.front(), path);
    EXPECT_EQ(settings.file.read().files.front(), path);
    EXPECT_FALSE(dialogs.is_open());
}

// Commands hold their documents weakly: a document that closes in the frame its focus and
// save were asked in is freed at once, and the commands do nothing and say nothing.
TEST_F(Saving, CommandsForADocumentClosedInTheSameFrameDoNothing)
{
    auto kept = open_edited("kept.docx");
    std::string const path = (folder.path() / "closing.docx").string();
    std::filesystem::copy_file(single_paragraph_source, path);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::string const before = read_text(path);
    auto closing = application->document_manager.add_loaded(load(path));
    application->commands.push(app::command::FocusDocument { closing });
    application->commands.push(app::command::SaveDocument { closing });
    auto const weak = closing.weak();
    application->document_manager.close(closing, app::DocumentManager::FocusNext::No);
    closing = {};
    EXPECT_TRUE(weak.lock().is_null()) << "the commands keep the closed document";
    size_t const errors = application->messages.errors.size();
    frame();
    EXPECT_EQ(application->document_manager.focused(), kept);
    EXPECT_FALSE(application->commands.has<app::command::FocusDocument>());
    EXPECT_FALSE(application->commands.has<app::command::SaveDocument>());
    EXPECT_EQ(read_text(path), before);
    EXPECT_EQ(application->messages.errors.size(), errors);
    EXPECT_FALSE(dialogs.is_open());
    EXPECT_TRUE(kept.read()->has_unsaved_changes());
}

TEST_F(Saving, DocumentsThatMustNotBeWrittenOverGoToSaveAs)
{
    struct Case {
        char const* what;
        char const* name;
        std::function<void(document::OpenDocument&)> adjust;
        // The reason Save gives before Save As, for a file that may not be written over.
        char const* told;
    };
    std::vector<Case> cases {
        { "read-only", "read-only.docx", [](auto& document) { document.read_only = true; }, "read-only" },
        { "converted from .doc", "converted.doc", {}, "converted" },
        { "from a .zip library", "archived.docx", [](auto& document) { document.file_stamp.reset(); }, nullptr },
    };
    for (auto const& entry : cases) {
        SCOPED_TRACE(entry.what);
        auto handle = open_edited(entry.name, entry.adjust);
        std::string const path = (folder.path() / entry.name).string();
        std::string const before = read_text(path);
        press_save();
        EXPECT_EQ(read_text(path), before);
        if (entry.told) {
            ASSERT_EQ(dialogs.shown_title(), "Save");
            EXPECT_NE(dialogs.shown_text().find(entry.told), std::string::npos) << dialogs.shown_text();
            dialogs.answer(0);
        }
        ASSERT_EQ(dialogs.shown_title(), "Save As");
        std::string const target = (folder.path() / (std::string(entry.what) + " copy")).string();
        dialogs.answer(0, target);
        EXPECT_EQ(read_text(path), before);
        EXPECT_TRUE(std::filesystem::exists(target + ".docx"));
        EXPECT_FALSE(handle.read()->has_unsaved_changes());
        EXPECT_FALSE(dialogs.is_open());
        EXPECT_EQ(handle.read()->path, target + ".docx");
        application->document_manager.close_focused();
    }
}

TEST_F(Saving, APdfIsNeverWritten)
{
    auto pdf = document::OpenDocument::blank();
    pdf.is_pdf = true;
    pdf.path = (folder.path() / "scan.pdf").string();
    quarvel::test::write_text(*pdf.path, "%PDF-1.4");
    auto handle = application->open_focused(std::move(pdf));
    frame();
    press_save();
    EXPECT_EQ(read_text(folder.path() / "scan.pdf"), "%PDF-1.4");
    // Save As is offered, and writes a copy of the file as it is, never a document.
    ASSERT_EQ(dialogs.shown_title(), "Save As");
    dialogs.answer(0, (folder.path() / "scan copy").string());
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "scan copy.docx"));
    EXPECT_EQ(read_text(folder.path() / "scan copy.pdf"), "%PDF-1.4");
    EXPECT_EQ(read_text(folder.path() / "scan.pdf"), "%PDF-1.4");
    EXPECT_EQ(handle.read()->path, (folder.path() / "scan copy.pdf").string());
    // A save request on the PDF itself (from the closing question, say) writes nothing either.
    application->commands.push(app::command::SaveDocument { handle });
    frame();
    EXPECT_FALSE(application->commands.save_asked(handle));
    EXPECT_EQ(read_text(folder.path() / "scan copy.pdf"), "%PDF-1.4");
}

// The copy is written beside a user's file that looks like a temporary file, which stays.
TEST_F(Saving, APdfCopyLeavesAUserFileNamedLikeATemporaryOne)
{
    auto pdf = document::OpenDocument::blank();
    pdf.is_pdf = true;
    pdf.path = (folder.path() / "scan.pdf").string();
    quarvel::test::write_text(*pdf.path, "%PDF-1.4");
    quarvel::test::write_text(folder.path() / "tmp-0123456789abcdef.docx", "the user's");
    application->open_focused(std::move(pdf));
    frame();
    press_save();
    ASSERT_EQ(dialogs.shown_title(), "Save As");
    dialogs.answer(0, (folder.path() / "scan copy").string());
    EXPECT_EQ(read_text(folder.path() / "scan copy.pdf"), "%PDF-1.4");
    EXPECT_EQ(read_text(folder.path() / "tmp-0123456789abcdef.docx"), "the user's");
}

// Chosen in the settings, the interface's language is the language of the program's own
// questions and of the file dialogs' titles and buttons.
TEST_F(Saving, TheQuestionsAndFileDialogsSpeakTheChosenLanguage)
{
    struct LocaleReset {
        ~LocaleReset() { translations::set_current_locale("en"); }
    } reset;
    open_edited("memo.docx");
    app::choose_language(application->panel_targets(), "de");
    EXPECT_FALSE(application->may_close());
    frame();
    EXPECT_EQ(dialogs.shown_title(), "Quarvel schließen");
    EXPECT_EQ(dialogs.shown_text(), "Einige Dokumente enthalten nicht gespeicherte Änderungen. Vor dem Schließen speichern?");
    dialogs.answer(std::nullopt);

    application->dialogs.pick_folder(folder.path().string(), [](std::optional<std::string>) {});
    EXPECT_EQ(dialogs.shown_title(), "Ordner öffnen");
    dialogs.answer(std::nullopt);
    app::choose_language(application->panel_targets(), "en");
    application->dialogs.pick_folder(folder.path().string(), [](std::optional<std::string>) {});
    EXPECT_EQ(dialogs.shown_title(), "Open Folder");
    dialogs.answer(std::nullopt);
}

TEST_F(Saving, ClosingWithUnsavedChangesAsksFirst)
{
    auto handle = open_edited("memo.docx");
    std::string const path = (folder.path() / "memo.docx").string();
    std::string const before = read_text(path);

    EXPECT_FALSE(application->may_close());
    frame();
    EXPECT_EQ(dialogs.shown_title(), "Close Quarvel");
    // Escape cancels: the window stays and nothing is written.
    input.push_key_press(Key::Escape, Modifiers::none());
    frame();
    EXPECT_FALSE(dialogs.is_open());
    EXPECT_FALSE(application->close_approved());
    EXPECT_EQ(read_text(path), before);

    // Asked again at the next close; Don't Save closes without writing.
    EXPECT_FALSE(application->may_close());
    dialogs.answer(1);
    EXPECT_TRUE(application->close_approved());
    EXPECT_TRUE(application->may_close());
    EXPECT_EQ(read_text(path), before);
}

TEST_F(Saving, SaveBeforeClosingClosesOnceEverythingIsSaved)
{
    auto handle = open_edited("memo.docx");
    auto other = open_edited("converted.doc");
    EXPECT_FALSE(application->may_close());
    dialogs.answer(0);
    frame();
    // The converted one asks for a new name; cancelling keeps the window.
    ASSERT_EQ(dialogs.shown_title(), "Save As");
    EXPECT_FALSE(handle.read()->has_unsaved_changes());
    dialogs.answer(std::nullopt);
    frame();
    EXPECT_FALSE(application->close_approved());

    EXPECT_FALSE(application->may_close());
    dialogs.answer(0);
    frame();
    dialogs.answer(0, (folder.path() / "kept").string());
    frame();
    EXPECT_FALSE(other.read()->has_unsaved_changes());
    EXPECT_TRUE(application->close_approved());
}

TEST_F(Saving, NothingUnsavedClosesAtOnce)
{
    EXPECT_TRUE(application->may_close());
    EXPECT_FALSE(dialogs.is_open());
}
