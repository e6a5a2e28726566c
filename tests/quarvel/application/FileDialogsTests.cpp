#include "FrameTestSupport.h"

#include "quarvel/application/FileDialogs.h"
#include "support/TestSupport.h"

#include <sys/stat.h>

using namespace quarvel;
using quarvel::test::read_text;
using quarvel::test::TemporaryDirectory;
using quarvel::test::write_text;

namespace {

std::string const docx_source = quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx").string();
std::string const pdf_source = quarvel::test::shared_corpus_file("pdf/py-pdf/pdflatex-4-pages.pdf").string();

}

class FileDialogs : public quarvel::test::FrameFixture {
protected:
    FileDialogs()
        : FrameFixture(quarvel::test::FixtureDialogs::Scripted)
    {
    }

    // A copy of a corpus document, opened with the focus.
    document::DocumentHandle open_copy(std::string const& name)
    {
        auto path = folder.path() / name;
        std::filesystem::copy_file(docx_source, path, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        auto handle = application->open_focused(load(path.string()));
        frame();
        return handle;
    }

    document::DocumentHandle open_pdf()
    {
        auto path = folder.path() / "scan.pdf";
        std::filesystem::copy_file(pdf_source, path);
        auto document = document::OpenDocument::blank();
        document.is_pdf = true;
        document.read_only = true;
        document.path = path.string();
        document.file_name = "scan.pdf";
        auto handle = application->open_focused(std::move(document));
        frame();
        return handle;
    }

    // Save As answered with `answers`, one a frame.
    void save_as(std::vector<quarvel::test::ScriptedDialogs::Answer> answers)
    {
        application->show_save_as_dialog();
        for (auto& answer : answers) {
            scripted.script.push_back(std::move(answer));
            frame();
        }
    }

    std::vector<std::string> preload_paths()
    {
        std::vector<std::string> paths;
        for (auto& request : sent()) {
            if (auto* preload = std::get_if<document::request::Preload>(&request))
                paths.push_back(preload->path);
        }
        return paths;
    }

    TemporaryDirectory folder { "quarvel-dialogs" };
};

TEST(FileDialogHelpers, TraceDurations)
{
    using namespace std::chrono_literals;
    struct Case {
        std::chrono::nanoseconds duration;
        char const* text;
    };
    Case const cases[] = {
        { 0ns, "0ns" },
        { 999ns, "999ns" },
        { 1000ns, "1\xC2\xB5s" },
        { 12'500ns, "12.5\xC2\xB5s" },
        { 3ms, "3ms" },
        { 1'234'567ns, "1.234ms" },
        { 1s, "1s" },
        { 1500ms, "1.5s" },
        { 61s, "61s" },
    };
    for (auto const& entry : cases)
        EXPECT_EQ(app::format_trace_duration(entry.duration), entry.text) << entry.duration.count();
}

TEST(FileDialogHelpers, NamesAndExtensions)
{
    EXPECT_EQ(app::save_filter(false).name, "Word Document");
    EXPECT_EQ(app::save_filter(false).extensions, std::vector<std::string> { "docx" });
    EXPECT_EQ(app::save_filter(true).name, "PDF Document");
    EXPECT_EQ(app::save_filter(true).extensions, std::vector<std::string> { "pdf" });

    EXPECT_EQ(app::proposed_save_name("contract.docx", false), "contract.docx");
    EXPECT_EQ(app::proposed_save_name("memo.doc", false), "memo.docx");
    EXPECT_EQ(app::proposed_save_name("README", false), "README.docx");
    EXPECT_EQ(app::proposed_save_name("scan.pdf", true), "scan.pdf");

    EXPECT_EQ(app::with_extension("/a/new", "docx"), "/a/new.docx");
    EXPECT_EQ(app::with_extension("/a/new.DOCX", "docx"), "/a/new.DOCX");
    EXPECT_EQ(app::with_extension("/a/new.pdf", "docx"), "/a/new.pdf.docx");
    EXPECT_EQ(app::with_extension("/a/.docx", "docx"), "/a/.docx.docx");
}

TEST_F(FileDialogs, PickedFilesAreReadAndOpenOnConsecutiveFrames)
{
    std::string const a = (folder.path() / "a.docx").string();
    std::string const b = (folder.path() / "b.pdf").string();
    write_text(a, "first");
    write_text(b, "second");
    std::string const pipe = (folder.path() / "pipe.docx").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string const missing = (folder.path() / "missing.docx").string();

    // The reader wakes the window once, when the files wait for it.
    int wakes = 0;
    application->wake_window = [&] { ++wakes; };
    application->show_open_dialog();
    scripted.script.push_back(std::vector<std::string> { a, missing, pipe, b });
    frame();
    EXPECT_EQ(wakes, 1);
    {
        // Read with the stamp of what was read; what cannot be read goes without content, for
        // the loader to say why it does not open.
        std::lock_guard lock(application->loader.pending_files->mutex);
        ASSERT_EQ(application->loader.pending_files->files.size(), 4u);
        EXPECT_EQ(application->loader.pending_files->files[0], (document::PendingFile { a, std::string("first"), true, document::FileStamp::of_path(a) }));
        EXPECT_EQ(application->loader.pending_files->files[1], (document::PendingFile { missing, std::nullopt, true }));
        EXPECT_EQ(application->loader.pending_files->files[2], (document::PendingFile { pipe, std::nullopt, true }));
        EXPECT_EQ(application->loader.pending_files->files[3], (document::PendingFile { b, std::string("second"), true, document::FileStamp::of_path(b) }));
    }
    for (auto const& path : { a, missing, pipe, b }) {
        frame();
        EXPECT_EQ(preload_paths(), std::vector<std::string> { path });
    }

    // Cancelled: nothing waits.
    application->show_open_dialog();
    scripted.script.push_back(std::monostate {});
    frame();
    frame();
    EXPECT_TRUE(preload_paths().empty());
}

TEST_F(FileDialogs, SaveAsProposesTheNameWithTheOneFilter)
{
    open_copy("contract.docx");
    save_as({ std::monostate {} });
    ASSERT_EQ(scripted.asked.size(), 1u);
    EXPECT_EQ(scripted.asked[0].kind, "save");
    EXPECT_EQ(scripted.asked[0].text, "contract.docx");
    ASSERT_TRUE(scripted.asked[0].filter);
    EXPECT_EQ(scripted.asked[0].filter->name, "Word Document");
    EXPECT_EQ(scripted.asked[0].filter->extensions, std::vector<std::string> { "docx" });

    auto converted = application->open_focused([] {
        auto document = document::OpenDocument::blank();
        document.file_name = "memo.doc";
        return document;
    }());
    frame();
    save_as({ std::monostate {} });
    EXPECT_EQ(scripted.asked.back().text, "memo.docx");
}

TEST_F(FileDialogs, SaveAsWithoutAFocusedDocumentShowsNothing)
{
    application->show_save_as_dialog();
    frame();
    EXPECT_TRUE(scripted.asked.empty());
}

TEST_F(FileDialogs, CancelLeavesTheDocumentAsItWas)
{
    auto handle = open_copy("contract.docx");
    save_as({ std::monostate {} });
    EXPECT_EQ(handle.read()->path, (folder.path() / "contract.docx").string());
    EXPECT_EQ(handle.read()->file_name, "contract.docx");
    EXPECT_FALSE(application->commands.save_asked(handle));
    EXPECT_FALSE(scripted.is_open());
}

TEST_F(FileDialogs, SaveAsAddsTheExtensionAndAsksBeforeReplacing)
{
    auto handle = open_copy("contract.docx");
    std::string const chosen = (folder.path() / "copy").string();
    save_as({ chosen });
    EXPECT_EQ(handle.read()->path, chosen + ".docx");
    EXPECT_EQ(handle.read()->file_name, "copy.docx");
    EXPECT_TRUE(std::filesystem::exists(chosen + ".docx"));
    EXPECT_EQ(application->storage.files.front(), chosen + ".docx");

    std::string const existing = (folder.path() / "existing.docx").string();
    write_text(existing, "someone else's");
    save_as({ existing, false });
    EXPECT_EQ(scripted.asked.back().kind, "confirm");
    EXPECT_EQ(read_text(existing), "someone else's");
    EXPECT_EQ(handle.read()->path, chosen + ".docx");

    save_as({ existing, true });
    EXPECT_NE(read_text(existing), "someone else's");
    EXPECT_EQ(handle.read()->path, existing);
}

TEST_F(FileDialogs, PdfSaveAsWritesAByteEqualCopy)
{
    auto handle = open_pdf();
    std::string const target = (folder.path() / "copy").string();
    save_as({ target });
    EXPECT_EQ(scripted.asked.front().text, "scan.pdf");
    EXPECT_EQ(scripted.asked.front().filter->name, "PDF Document");
    ASSERT_TRUE(std::filesystem::exists(target + ".pdf"));
    EXPECT_EQ(read_text(target + ".pdf"), read_text(pdf_source));
    EXPECT_EQ(handle.read()->path, target + ".pdf");
    EXPECT_EQ(handle.read()->file_name, "copy.pdf");
    EXPECT_EQ(application->storage.files.front(), target + ".pdf");

    // A copy that cannot be written changes neither the path nor the recent documents.
    write_text(folder.path() / "plain", "a file, no folder");
    std::string const nowhere = (folder.path() / "plain" / "copy.pdf").string();
    save_as({ nowhere });
    EXPECT_EQ(handle.read()->path, target + ".pdf");
    EXPECT_EQ(application->storage.files.front(), target + ".pdf");
    EXPECT_FALSE(application->messages.errors.empty());
}
