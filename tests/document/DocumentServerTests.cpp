/*
 * Drives the document loader through requests and checks its answers: their order, what a load
 * brings with it, and how failures are told. LoaderFixture queues requests with send; run works
 * until nothing is left and returns the answers, while turn takes a single step, for tests that
 * have to act between two steps. A request carries its bytes or, with a null pointer, has them
 * read from its path. PDFs go mostly to a fake backend, whose file is one line of text that states
 * its pages, its password and which pages have no text.
 */
#include "FakePdfBackend.h"
#include "LoaderFixture.h"

#include "document/OcrCache.h"
#include "document/PdfText.h"
#include "document/Editor.h"
#include "docx/parts/NewDocument.h"
#include "docx/parts/ZipBytes.h"
#include "platform/MemoryCredentialStore.h"
#include "rendering/fonts/BuiltinFonts.h"
#include "support/HostileFiles.h"
#include "support/TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quarvel::document {

using quarvel::document::test::LoaderFixture;
using quarvel::document::test::path_of;
using quarvel::document::test::TemporaryFolder;

namespace {

// Built at the first call and shared from then on: the requests hold the same immutable bytes, so
// a test can send many of them without making a package for each.
std::shared_ptr<std::string const> blank_docx()
{
    static auto const bytes = std::make_shared<std::string const>(docx::new_blank_package().save_to_bytes().value());
    return bytes;
}

// Keeps the order of the answers, so comparing with a list checks which request was served first.
// The answer to a reset has no document and gives an empty path.
std::vector<std::string> paths_of(std::vector<ServerResponse> const& answers)
{
    std::vector<std::string> paths;
    for (auto const& answer : answers)
        paths.push_back(path_of(answer));
    return paths;
}

// Binary mode keeps the bytes as they are. The stream closes on return, so the file is complete
// before a request for it is sent.
void write_served_file(std::string const& path, std::string_view content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

}

TEST(DocumentServer, OpensAreLoadedNewestFirst)
{
    LoaderFixture loader;
    // All three are queued before the loader takes its first step, so the order of the answers is
    // the loader's choice. The latest open is what the user is waiting for now. The flag sent with
    // a request comes back in its answer.
    for (auto path : { "/a.docx", "/b.docx", "/c.docx" })
        loader.send(request::Open { path, blank_docx(), true });
    auto answers = loader.run();
    EXPECT_EQ(paths_of(answers), (std::vector<std::string> { "/c.docx", "/b.docx", "/a.docx" }));
    for (auto const& answer : answers) {
        ASSERT_TRUE(std::holds_alternative<response::Loaded>(answer));
        EXPECT_TRUE(std::get<response::Loaded>(answer).flag);
    }
}

TEST(DocumentServer, AnOpenGoesBeforeAPreloadSentEarlier)
{
    LoaderFixture loader;
    loader.send(request::Preload { "/first.docx", blank_docx(), false });
    loader.send(request::Preload { "/second.docx", blank_docx(), false });
    loader.send(request::Open { "/wanted.docx", blank_docx(), true });
    // Unlike opens, preloads keep the order in which they were sent.
    EXPECT_EQ(paths_of(loader.run()), (std::vector<std::string> { "/wanted.docx", "/first.docx", "/second.docx" }));
}

// The files of a library are described for their rows, after everything the user asked for,
// and no record of them is kept.
TEST(DocumentServer, LibraryFilesAreDescribedAfterEverythingElse)
{
    TemporaryFolder folder;
    write_served_file(folder.file("plain.docx"), *blank_docx());
    write_served_file(folder.file("sealed.pdf"), "%PDF pages=2 password=secret");
    write_served_file(folder.file("scan.pdf"), "%PDF pages=3");
    write_served_file(folder.file("broken.docx"), "not a package");
    // Held by the test as well as by the loader, so that the test can ask the backend afterwards
    // what it still has.
    auto pdf = std::make_shared<quarvel::document::test::FakePdfBackend>();
    LoaderFixture loader(ServerOptions { nullptr, pdf });
    for (auto name : { "plain.docx", "sealed.pdf", "scan.pdf", "broken.docx" })
        loader.send(request::Describe { folder.file(name), nullptr });
    // An entry with its bytes needs no file at its path. The descriptions are sent first and still
    // answered last, in the order sent, behind the open and the preload.
    loader.send(request::Describe { "archive/entry.docx", blank_docx() });
    loader.send(request::Preload { "/preloaded.docx", blank_docx(), false });
    loader.send(request::Open { "/wanted.docx", blank_docx(), true });
    auto answers = loader.run();
    EXPECT_EQ(paths_of(answers), (std::vector<std::string> { "/wanted.docx", "/preloaded.docx", folder.file("plain.docx"), folder.file("sealed.pdf"), folder.file("scan.pdf"), folder.file("broken.docx"), "archive/entry.docx" }));
    ASSERT_EQ(answers.size(), 7u);
    // std::get throws when the answer is of another kind, so asking for the kind also checks that
    // the file was described.
    auto kind_of = [&](size_t index) { return std::get<response::Described>(answers[index]).kind; };
    EXPECT_EQ(kind_of(2), (LibraryDocumentKind { LibraryDocumentState::Editable, false }));
    // The second field is true for the PDF that needs a password: it can be described without
    // being unlocked, while the broken package is answered with a failure.
    EXPECT_EQ(kind_of(3), (LibraryDocumentKind { LibraryDocumentState::ReadOnly, true }));
    EXPECT_EQ(kind_of(4), (LibraryDocumentKind { LibraryDocumentState::ReadOnly, false }));
    EXPECT_TRUE(std::holds_alternative<response::LoadFailed>(answers[5]));
    EXPECT_EQ(kind_of(6), (LibraryDocumentKind { LibraryDocumentState::Editable, false }));
    // What the PDF reader parsed for a description is not kept.
    EXPECT_FALSE(pdf->page_count(folder.file("scan.pdf")));
}

// A .zip library's entry comes as its archive and its place there: the loader inflates it when it
// describes or opens it, within the archive's limits, and says why when it cannot.
TEST(DocumentServer, ArchiveEntriesAreInflatedWhenDescribedOrOpened)
{
    using docx::test::ZipBytes;
    // Both entries hold the same bytes and differ in their names; which of them is too large
    // depends on the limits of the archive they are read through.
    auto too_large = ZipBytes::stored("large.docx", *blank_docx());
    auto archive_bytes = std::make_shared<std::string const>(ZipBytes::build({ ZipBytes::stored("plain.docx", *blank_docx()), too_large }));
    docx::Archive::Limits limits;
    // One byte less than the entry's size, so the entry is just over the limit.
    limits.max_entry_size = blank_docx()->size() - 1;
    auto archive = docx::Archive::open(archive_bytes).value();
    // Opening the archive succeeds even with the small limit. The size is held against it when the
    // entry is inflated, so the failure belongs to the request for that entry and not to the
    // archive.
    auto small = docx::Archive::open(archive_bytes, limits).value();
    LoaderFixture loader;
    // The number is the entry's place in the archive: 0 for plain.docx, 1 for large.docx. The path
    // is the name under which the library shows it, and the answers carry that path.
    loader.send(request::Describe { "Bundle/plain.docx", nullptr, ArchiveEntry { archive, 0 } });
    loader.send(request::Describe { "Bundle/large.docx", nullptr, ArchiveEntry { small, 1 } });
    loader.send(request::Preload { "Bundle/plain.docx", nullptr, true, std::nullopt, ArchiveEntry { archive, 0 } });
    auto answers = loader.run();
    ASSERT_EQ(answers.size(), 3u);
    // The preload was sent last but is answered before the two descriptions.
    ASSERT_TRUE(std::holds_alternative<response::Loaded>(answers[0]));
    auto const& loaded = std::get<response::Loaded>(answers[0]);
    EXPECT_EQ(loaded.document->path, "Bundle/plain.docx");
    EXPECT_TRUE(loaded.flag);
    EXPECT_EQ(std::get<response::Described>(answers[1]).kind, (LibraryDocumentKind { LibraryDocumentState::Editable, false }));
    ASSERT_TRUE(std::holds_alternative<response::LoadFailed>(answers[2]));
    auto const& failed = std::get<response::LoadFailed>(answers[2]);
    EXPECT_EQ(failed.path, "Bundle/large.docx");
    EXPECT_TRUE(failed.reason.starts_with("the archive entry cannot be read: entry \"large.docx\" is too large")) << failed.reason;
}

// One document's open that throws (memory running out, say) fails that document alone.
TEST(DocumentServer, AnOpenThatRunsOutOfMemoryFailsThatDocumentAlone)
{
    ::setenv("QUARVEL_INJECT_FAULT", "open=bomb", 1);
    LoaderFixture loader;
    loader.send(request::Open { "/before.docx", blank_docx(), true });
    loader.send(request::Open { "/bomb.docx", blank_docx(), true });
    loader.send(request::Describe { "/library/bomb-too.docx", blank_docx() });
    loader.send(request::Open { "/after.docx", blank_docx(), true });
    // The fault stays set while the requests are served and is taken away before the first check,
    // so a failing assertion cannot leave it behind for the tests that follow.
    auto answers = loader.run();
    ::unsetenv("QUARVEL_INJECT_FAULT");
    // Opens from the newest to the oldest, then the description. Both paths that contain "bomb"
    // fail, and the loader goes on with the next request after each of them.
    EXPECT_EQ(paths_of(answers), (std::vector<std::string> { "/after.docx", "/bomb.docx", "/before.docx", "/library/bomb-too.docx" }));
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<response::Loaded>(answers[0]));
    ASSERT_TRUE(std::holds_alternative<response::LoadFailed>(answers[1]));
    EXPECT_EQ(std::get<response::LoadFailed>(answers[1]).reason, "Opening stopped: \"/bomb.docx\": there is not enough memory for it");
    EXPECT_TRUE(std::holds_alternative<response::Loaded>(answers[2]));
    ASSERT_TRUE(std::holds_alternative<response::LoadFailed>(answers[3]));
    EXPECT_EQ(std::get<response::LoadFailed>(answers[3]).reason, "Opening stopped: \"/library/bomb-too.docx\": there is not enough memory for it");
}

TEST(DocumentServer, ResetDropsQueuedAnswersAndReadsBegunBeforeIt)
{
    TemporaryFolder folder;
    write_served_file(folder.file("read.docx"), *blank_docx());
    LoaderFixture loader;
    loader.send(request::Open { "/queued.docx", blank_docx(), true });
    loader.send(request::Open { "/later.docx", blank_docx(), true });
    EXPECT_TRUE(loader.turn()); // later.docx loaded, its answer waiting
    // Without bytes the file has to be read first, so after the next step this open has been read
    // but not yet answered. The reset arrives in that state.
    loader.send(request::Open { folder.file("read.docx"), nullptr, true });
    EXPECT_TRUE(loader.turn()); // later.docx sent; read.docx read
    loader.send(request::Reset {});
    // Three things are under way at the reset: the open of queued.docx has not begun, read.docx
    // has been read, and the answer for later.docx has gone out. The first two get no answer.
    auto answers = loader.run();
    ASSERT_FALSE(answers.empty());
    // Only the answer sent before the reset, then the reset's own.
    EXPECT_EQ(paths_of(answers), (std::vector<std::string> { "/later.docx", "" }));
    EXPECT_TRUE(std::holds_alternative<response::ResetDone>(answers.back()));
}

TEST(DocumentServer, FilesAreLoadedByTheKindTheirExtensionNames)
{
    TemporaryFolder folder;
    auto doc_bytes = quarvel::test::read_file(quarvel::test::corpus_dir() / "doc" / "made" / "bug65649.doc");
    ASSERT_FALSE(doc_bytes.empty());
    struct Case {
        char const* name;
        std::string content;
        char const* outcome; // "loaded", or what the failure says
    };
    Case const cases[] = {
        { "Report.DOCX", *blank_docx(), "loaded" },
        { "report.Doc", doc_bytes, "loaded" },
        { "broken.doc", "not a compound file", "" },
        { "report.txt", "plain text", "failed to initialize" },
        { "report.", "plain text", "failed to initialize" },
        { "report.pdf", "%PDF pages=2", "loaded" },
        { "report", *blank_docx(), "no extension" },
        { ".hidden", *blank_docx(), "no extension" },
    };
    auto pdf = std::make_shared<quarvel::document::test::FakePdfBackend>();
    LoaderFixture loader(ServerOptions { nullptr, pdf });
    for (auto const& c : cases) {
        std::string path = folder.file(c.name);
        write_served_file(path, c.content);
        loader.send(request::Open { path, nullptr, false });
        auto answers = loader.run();
        ASSERT_EQ(answers.size(), 1u) << c.name;
        if (std::string_view(c.outcome) == "loaded") {
            // The reason in the message is taken from the answer only when the assertion fails,
            // since the streamed part is not evaluated otherwise. On success std::get would throw
            // here, as the answer holds a loaded document.
            ASSERT_TRUE(std::holds_alternative<response::Loaded>(answers[0])) << c.name << ": " << std::get<response::LoadFailed>(answers[0]).reason;
            auto const& document = *std::get<response::Loaded>(answers[0]).document;
            EXPECT_EQ(document.file_name, c.name);
            // A converted .doc is saved only as a new .docx, never over itself.
            EXPECT_EQ(document.docx.is_read_only(), std::string_view(c.name).ends_with(".Doc")) << c.name;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<response::LoadFailed>(answers[0])) << c.name;
        auto const& failed = std::get<response::LoadFailed>(answers[0]);
        EXPECT_EQ(failed.path, path);
        EXPECT_FALSE(failed.reason.empty()) << c.name;
        EXPECT_NE(failed.reason.find(c.outcome), std::string::npos) << c.name << ": " << failed.reason;
    }
    // report.txt, "report." and report.pdf reached the PDF backend. The names without an extension
    // were turned away before it, and the Word files never go there.
    EXPECT_EQ(pdf->opens, 3u);
}

TEST(DocumentServer, WhatIsNoRegularFileOrTooLargeFailsAtOnce)
{
    TemporaryFolder folder;
    std::string fifo = folder.file("pipe.docx");
    // Opening a pipe for reading waits until someone writes to it. The loader has to see what the
    // path is before it reads, or this test would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string directory = folder.file("x.docx");
    std::filesystem::create_directory(directory);
    std::string large = folder.file("large.docx");
    write_served_file(large, *blank_docx());
    struct Case {
        std::string path;
        char const* reason;
    };
    Case const cases[] = {
        { fifo, "it is a pipe" },
        { directory, "it is a folder" },
        { large, "too large" },
        { folder.file("missing.docx"), "cannot be read" },
        { "/dev/null.docx", "cannot be read" },
    };
    ServerOptions options;
    // Makes an ordinary blank package too large, so the test needs no big file.
    options.max_file_size = 100;
    LoaderFixture loader(options);
    for (auto const& c : cases) {
        loader.send(request::Open { c.path, nullptr, true });
        auto answers = loader.run();
        ASSERT_EQ(answers.size(), 1u) << c.path;
        ASSERT_TRUE(std::holds_alternative<response::LoadFailed>(answers[0])) << c.path;
        EXPECT_NE(std::get<response::LoadFailed>(answers[0]).reason.find(c.reason), std::string::npos) << std::get<response::LoadFailed>(answers[0]).reason;
        // A failure gives the request's flag back as a loaded document does, so whoever asked can
        // tell what the answer belongs to.
        EXPECT_TRUE(std::get<response::LoadFailed>(answers[0]).flag);
    }
}

TEST(DocumentServer, PagesAreRenderedAsOftenAsAskedAndOnlyWhenTheyExist)
{
    auto pdf = std::make_shared<quarvel::document::test::FakePdfBackend>();
    LoaderFixture loader(ServerOptions { nullptr, pdf });
    // No document is open under this path, so the request is dropped without an answer, not even a
    // failure.
    loader.send(request::FetchPage { "/never.pdf", 0 });
    EXPECT_TRUE(loader.run().empty());

    loader.send(request::Open { "/five.pdf", std::make_shared<std::string const>("%PDF pages=5"), true });
    ASSERT_EQ(loader.run().size(), 1u);
    loader.send(request::FetchPage { "/five.pdf", 2 });
    loader.send(request::FetchPage { "/five.pdf", 2 });
    // Pages count from 0, so a document of five has pages 0 to 4 and there is no page 7. The
    // request is passed over, and the prefetch of the last page behind it is still served.
    loader.send(request::FetchPage { "/five.pdf", 7 });
    loader.send(request::PrefetchPage { "/five.pdf", 4 });
    auto answers = loader.run();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(std::get<response::PageRendered>(answers[0]).page, 2);
    EXPECT_EQ(std::get<response::PageRendered>(answers[1]).page, 2);
    EXPECT_EQ(std::get<response::PageRendered>(answers[2]).page, 4);
    EXPECT_EQ(std::get<response::PageRendered>(answers[2]).raster.width, 5u);
    // Two for page 2, which is rendered anew each time it is asked for, and one for page 4.
    EXPECT_EQ(pdf->renders, 3u);
}

TEST(DocumentServer, APasswordIsRememberedOnlyAfterItUnlocked)
{
    TemporaryFolder folder;
    std::string path = folder.file("sealed.pdf");
    write_served_file(path, "%PDF pages=2 password=secret");
    auto pdf = std::make_shared<quarvel::document::test::FakePdfBackend>();
    auto credentials = std::make_shared<platform::MemoryCredentialStore>();
    LoaderFixture loader(ServerOptions { credentials, pdf });

    loader.send(request::Open { path, nullptr, true });
    auto answers = loader.run();
    ASSERT_EQ(answers.size(), 1u);
    auto& loaded = std::get<response::Loaded>(answers[0]);
    // A sealed PDF is no failure: it arrives as a locked record that keeps the file's bytes, so
    // unlocking it later does not need the file again.
    ASSERT_TRUE(loaded.document->locked);
    EXPECT_EQ(*loaded.document->locked->content, "%PDF pages=2 password=secret");
    EXPECT_FALSE(loaded.document->locked->password);
    // The record moves out of answers here, because answers is assigned again further down and the
    // reference loaded ends with its old content.
    auto handle = DocumentHandle::make(std::move(*loaded.document));

    // A wrong password: no answer, the record stays locked and what was typed is gone.
    handle.write()->locked->password = "wrong";
    // The request carries the handle and not a path: the outcome is written into the record that
    // the window already shows.
    loader.send(request::Unlock { handle });
    EXPECT_TRUE(loader.run().empty());
    ASSERT_TRUE(handle.read()->locked);
    EXPECT_FALSE(handle.read()->locked->password);
    EXPECT_FALSE(credentials->load(path).value());

    {
        // The inner scope ends this write before the loader is asked to unlock the same record.
        auto shown = handle.write();
        shown->locked->password = "secret";
        shown->zoom = 1.5f;
    }
    loader.send(request::Unlock { handle });
    answers = loader.run();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(std::get<response::Unlocked>(answers[0]).document, handle);
    EXPECT_FALSE(handle.read()->locked);
    EXPECT_TRUE(handle.read()->is_pdf);
    EXPECT_EQ(handle.read()->pdf_data.textured_pages.size(), 2u);
    // The unlocked document is the same record, so its tab keeps its place and view, at its
    // zoom.
    EXPECT_EQ(handle.read()->zoom, 1.5f);
    // The password is stored under the document's path, and only now: after the wrong one the
    // store was still empty.
    EXPECT_EQ(credentials->load(path).value(), "secret");

    // The next load opens with the remembered password.
    loader.send(request::Open { path, nullptr, true });
    answers = loader.run();
    ASSERT_EQ(answers.size(), 1u);
    // The open found the stored password by the path and used it, so the document arrives unlocked
    // without an Unlock request.
    EXPECT_FALSE(std::get<response::Loaded>(answers[0]).document->locked);

    // A remembered password that no longer opens it is forgotten; the file arrives locked.
    ASSERT_FALSE(credentials->store(path, "old").is_error());
    loader.send(request::Open { path, nullptr, true });
    answers = loader.run();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(std::get<response::Loaded>(answers[0]).document->locked);
    EXPECT_FALSE(credentials->load(path).value());

    // Passwords are kept in no file: the folder holds the document alone.
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::recursive_directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string> { "sealed.pdf" }));
}

TEST(DocumentServer, PagesWithoutTextAreRecognisedOnceAndCached)
{
    TemporaryFolder folder;
    std::string path = folder.file("scan.pdf");
    write_served_file(path, "%PDF pages=6 empty=5");
    auto pdf = std::make_shared<quarvel::document::test::FakePdfBackend>();
    LoaderFixture loader(ServerOptions { nullptr, pdf });

    loader.send(request::Open { path, nullptr, true });
    auto answers = loader.run();
    // The document comes first and can be shown at once. The recognised text of page 5, counted
    // from 0 and so the last of six, follows as an answer of its own.
    ASSERT_EQ(answers.size(), 2u);
    auto const& loaded = std::get<response::Loaded>(answers[0]);
    EXPECT_EQ(loaded.document->pdf_data.pending_ocr, (std::vector<uint64_t> { 5 }));
    auto const& text = std::get<response::OcrText>(answers[1]);
    EXPECT_EQ(text.page, 5u);
    ASSERT_EQ(text.text.size(), 1u);

    // The cache lies in a folder beside the document, and the name is made of the file's name and
    // the page's number.
    std::string cache = folder.file(".quarvel/ocr/scan.pdf-5.bin");
    struct stat info;
    ASSERT_EQ(::stat(cache.c_str(), &info), 0);
    // The recognised text is as private as the document itself: the file can be read and written
    // by its owner alone, and the folder entered by its owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder.file(".quarvel/ocr").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // The next load takes the page's text from the cache and asks for no recognition.
    loader.send(request::Open { path, nullptr, true });
    answers = loader.run();
    // A single answer: had recognition run again, its text would have come as a second one. The
    // page already has its body in the loaded document.
    ASSERT_EQ(answers.size(), 1u);
    auto const& again = std::get<response::Loaded>(answers[0]);
    EXPECT_TRUE(again.document->pdf_data.pending_ocr.empty());
    ASSERT_EQ(again.document->canvas.pages().size(), 6u);
    EXPECT_EQ(again.document->canvas.pages()[5]->layout()->body.size(), 1u);
}

TEST(DocumentServer, TheTextOfLaterPagesFollowsTheOpenInDoublingBatches)
{
    TemporaryFolder folder;
    std::string path = folder.file("long.pdf");
    // 40 pages, the first two laid out at the open; page 30 has no text.
    write_served_file(path, "%PDF pages=40 empty=30 open=2");
    auto pdf = std::make_shared<quarvel::document::test::FakePdfBackend>();
    LoaderFixture loader(ServerOptions { nullptr, pdf });
    loader.send(request::Open { path, nullptr, true });
    std::vector<ServerResponse> answers;
    // Goes step by step and collects the answers after each step, including the last one, which
    // does no more work. The bound of 200 ends the test if the loader never comes to rest.
    for (int turns = 0; turns < 200; ++turns) {
        bool const worked = loader.turn();
        for (auto& answer : loader.answers())
            answers.push_back(std::move(answer));
        if (!worked)
            break;
    }
    ASSERT_GE(answers.size(), 2u);
    auto& loaded = std::get<response::Loaded>(answers[0]);
    OpenDocument& document = *loaded.document;
    EXPECT_EQ(document.pdf_data.pages_with_text, 2u);
    // The loaded record has a page for page 2 already, but an empty one; its text is added when
    // the first batch is put in.
    EXPECT_TRUE(document.canvas.pages()[2]->layout()->body.empty());
    // Batches of 8, 16, then the last 14 pages; the page without text goes to recognition,
    // whose answer comes last.
    std::vector<std::pair<uint64_t, size_t>> batches;
    for (size_t i = 1; i < answers.size(); ++i) {
        if (auto* text = std::get_if<response::PdfPageText>(&answers[i])) {
            batches.push_back({ text->first, text->pages.size() });
            // The text reaches the record only through this call, which the receiver makes; the
            // loader does not touch the document after it has handed it over. The serial in the
            // batch ties it to the open that it came from.
            EXPECT_TRUE(add_pdf_page_text(document, *text, rendering::monotonic_now()));
        }
    }
    // Pages 0 and 1 came with the open. The batches then cover 2 to 9, 10 to 25 and 26 to 39; the
    // third could hold 32 pages, but 40 - 26 leaves 14.
    EXPECT_EQ(batches, (std::vector<std::pair<uint64_t, size_t>> { { 2, 8 }, { 10, 16 }, { 26, 14 } }));
    EXPECT_TRUE(std::holds_alternative<response::OcrText>(answers.back()));
    EXPECT_EQ(document.pdf_data.pages_with_text, 40u);
    // The page without text is listed once the batch that covers it has been put in, because its
    // lack of text is not known at the open.
    EXPECT_EQ(document.pdf_data.pending_ocr, (std::vector<uint64_t> { 30 }));
    EXPECT_EQ(document.canvas.pages()[39]->layout()->body.size(), 1u);
}

TEST(DocumentServer, LaterTextStopsWhenItsDocumentGoes)
{
    auto pdf = std::make_shared<quarvel::document::test::FakePdfBackend>();
    LoaderFixture loader(ServerOptions { nullptr, pdf });
    auto content = std::make_shared<std::string const>("%PDF pages=40 open=1");
    // Counts the batches of later text among the answers and leaves out the loaded documents and
    // the rest.
    auto texts = [](std::vector<ServerResponse> const& answers) {
        size_t count = 0;
        for (auto const& answer : answers)
            count += std::holds_alternative<response::PdfPageText>(answer) ? 1 : 0;
        return count;
    };
    // Forgotten after its open: no text follows.
    loader.send(request::Open { "/a.pdf", content, true });
    // One step loads the document and leaves the text of the other 39 pages still to be done,
    // which is the moment at which it has to be forgotten.
    ASSERT_TRUE(loader.turn());
    loader.send(request::ForgetPdf { "/a.pdf" });
    EXPECT_EQ(texts(loader.run()), 0u);
    // A folder reset drops it likewise.
    loader.send(request::Open { "/b.pdf", content, true });
    ASSERT_TRUE(loader.turn());
    loader.send(request::Reset {});
    EXPECT_EQ(texts(loader.run()), 0u);
    // Opened again: only the newer open's text comes, under its own number.
    loader.send(request::Open { "/c.pdf", content, true });
    ASSERT_TRUE(loader.turn());
    loader.send(request::Open { "/c.pdf", content, true });
    // Both opens are answered with a document, but the text still due for the first is dropped
    // when the second replaces it.
    auto answers = loader.run();
    std::vector<uint64_t> serials;
    for (auto const& answer : answers) {
        if (auto const* loaded = std::get_if<response::Loaded>(&answer))
            serials.push_back(loaded->document->pdf_data.text_serial);
    }
    ASSERT_EQ(serials.size(), 2u);
    // The path is the same for both opens, so the serial is the one thing that tells text for the
    // newer record from text for the older.
    EXPECT_NE(serials[0], serials[1]);
    for (auto const& answer : answers) {
        if (auto const* text = std::get_if<response::PdfPageText>(&answer)) {
            EXPECT_EQ(text->serial, serials[1]);
        }
    }
    // One page came with the open, so 39 are left: batches of 8, 16 and 15. Three in all means
    // that the first open added none.
    EXPECT_EQ(texts(answers), 3u);
}

}

namespace quarvel::document {

TEST(DocumentServer, ADocumentComesWithItsHistoryBaseReadFromItsBytes)
{
    // The same pointer goes into both requests. The checks on package() below compare pointers, so
    // they hold only if the loader keeps these very bytes and not an equal copy.
    auto bytes = std::make_shared<std::string const>(docx::new_blank_package().save_to_bytes().value());
    LoaderFixture loader;
    loader.send(request::Open { "/shown.docx", bytes, true });
    loader.send(request::Preload { "/preloaded.docx", bytes, false });
    auto answers = loader.run();
    ASSERT_EQ(answers.size(), 2u);
    auto& shown = *std::get<response::Loaded>(answers[0]).document;
    // Shown or preloaded alike: the bytes cost nothing more.
    EXPECT_EQ(std::get<response::Loaded>(answers[1]).document->spare_base.package(), bytes);
    ASSERT_TRUE(shown.spare_base);
    // No second model: the bytes the document was read from, which its archive holds anyway.
    EXPECT_FALSE(shown.spare_base.kept());
    EXPECT_EQ(shown.spare_base.package(), bytes);
    EXPECT_EQ(shown.spare_base.package(), shown.docx.archive->bytes());

    // The first edit takes it as its base: undo gives the loaded document back.
    std::string const loaded = shown.docx.save_to_bytes().value();
    Editor editor;
    cursor::Cursor caret;
    ASSERT_EQ(apply_locked(editor, shown, cursor::EditRequest(cursor::EditTarget::caret(caret), cursor::EditOp(cursor::edit::InsertFootnote {}), true)),
        ApplyOutcome::Applied);
    // The spare base has moved into the document's history, which the edit began. A base left here
    // as well would be a second owner of the same state.
    EXPECT_FALSE(shown.spare_base);
    EXPECT_FALSE(shown.history->shared_base().holds_read_model()) << "an edit reads no base";
    // The base is the document before the edit, although the model itself has been changed in
    // place by now.
    EXPECT_EQ(shown.history->base()->save_to_bytes().value(), loaded);
    std::string const edited = shown.docx.save_to_bytes().value();
    EXPECT_NE(edited, loaded);
    undo(shown);
    EXPECT_EQ(shown.docx.save_to_bytes().value(), loaded);
    EXPECT_TRUE(shown.history->shared_base().holds_read_model()) << "undo and redo read it once";
    redo(shown);
    EXPECT_EQ(shown.docx.save_to_bytes().value(), edited);
    // Undo and redo work from the base without changing it, so it still gives the loaded document
    // after both.
    EXPECT_EQ(shown.history->base()->save_to_bytes().value(), loaded);
}

TEST(DocumentServer, AConvertedDocumentToShowComesWithACopyOfItsModel)
{
    auto bytes = std::make_shared<std::string const>(quarvel::test::read_file(quarvel::test::shared_corpus_file("doc/made/bug65649.doc")));
    ASSERT_FALSE(bytes->empty());
    LoaderFixture loader;
    loader.send(request::Open { "/shown.doc", bytes, true });
    auto answers = loader.run();
    ASSERT_FALSE(answers.empty());
    auto* loaded = std::get_if<response::Loaded>(&answers[0]);
    ASSERT_TRUE(loaded);
    auto& shown = *loaded->document;
    // The base of a .docx can be read again from its bytes when an undo needs it. The bytes of a
    // .doc cannot be read that way, so a copy of the converted model is kept from the start.
    ASSERT_TRUE(shown.spare_base.kept()) << "the .doc's bytes are no package to read again";
    // A converted document is read-only in its own place, so both models are written in the mode
    // for saving under a new name, which gives bytes to compare.
    auto const save_as = docx::Docx::SaveMode::SaveAs;
    EXPECT_EQ(shown.spare_base.kept()->save_to_bytes(save_as).value(), shown.docx.save_to_bytes(save_as).value());
}

// The fonts a document embeds are read where it loads, once; past the budget of font bytes per
// document the rest are left out, and a note says so beside the loaded document.
TEST(DocumentServer, EmbeddedFontsAreReadWhereTheDocumentLoadsWithinTheirBudget)
{
    auto const font_bytes = rendering::builtin_font_data(rendering::BuiltinFontFile::LiberationSansRegular);
    // A view of the built-in font's bytes, not a copy; font_bytes has to stay in scope while the
    // packages are made from it.
    std::string_view const font(reinterpret_cast<char const*>(font_bytes.data()), font_bytes.size());
    LoaderFixture loader;
    loader.send(request::Open { "/within.docx", std::make_shared<std::string const>(quarvel::test::embedded_fonts_package(font, 1u << 20, 2, 8)), true });
    // Three font files of 31 MB with twelve faces between them. Two files make 62 MB and fit
    // within 64, the third would make 93, so it is left out together with its four faces.
    loader.send(request::Open { "/past.docx", std::make_shared<std::string const>(quarvel::test::embedded_fonts_package(font, 31u << 20, 3, 12)), true });
    auto answers = loader.run();
    // Two documents and one note. The document sent last is answered first, with its note directly
    // behind it; the one within the budget gets no note.
    ASSERT_EQ(answers.size(), 3u);

    auto& past = *std::get<response::Loaded>(answers[0]).document;
    ASSERT_TRUE(past.embedded_fonts);
    EXPECT_EQ(past.embedded_fonts->files.size(), 2u);
    EXPECT_EQ(past.embedded_fonts->faces_over_budget, 4u);
    auto const* note = std::get_if<response::LoadNote>(&answers[1]);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->path, "/past.docx");
    EXPECT_EQ(note->note, "Some fonts embedded in this document were not loaded: together they exceed the limit of 64 MB. Their text is shown in other fonts.");

    auto& within = *std::get<response::Loaded>(answers[2]).document;
    ASSERT_TRUE(within.embedded_fonts);
    EXPECT_EQ(within.embedded_fonts->files.size(), 2u);
    // Both files of 1 MB are read, and all of the eight faces are there.
    EXPECT_EQ(within.embedded_fonts->faces.size(), 8u);
    // The layout takes them as read.
    EXPECT_EQ(within.prepared_layout().embedded_fonts, within.embedded_fonts);
}

}
