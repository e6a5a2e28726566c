#include "docx/parts/ZipBytes.h"
#include "FrameTestSupport.h"

#include "document/FileStamp.h"
#include "document/Redline.h"
#include "support/TestSupport.h"
#include "quarvel/application/DocumentFonts.h"
#include "quarvel/application/FileDialogs.h"
#include "quarvel/application/PageTextures.h"
#include "quarvel/application/Panes.h"
#include "quarvel/uis/bars/FindBar.h"
#include "quarvel/uis/bars/TabMenu.h"
#include "rendering/fonts/BuiltinFonts.h"
#include "rendering/fonts/FontSet.h"
#include "rendering/shaping/Shaper.h"
#include "support/HostileFiles.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <imgui_internal.h>
#include <sys/stat.h>

using namespace quarvel;
using quarvel::test::FrameFixture;
using quarvel::test::TemporaryDirectory;

namespace {

// The path of a Preload request; empty for other kinds.
std::string preload_path(document::ServerRequest const& request)
{
    auto const* preload = std::get_if<document::request::Preload>(&request);
    return preload ? preload->path : std::string();
}

}

class FrameLoop : public FrameFixture { };

TEST_F(FrameLoop, PickedFilesOpenOnePerFrameInOrder)
{
    {
        std::lock_guard lock(application->loader.pending_files->mutex);
        for (auto name : { "a.docx", "b.docx", "c.pdf" })
            application->loader.pending_files->files.push_back({ std::string("/picked/") + name, std::string("bytes"), true });
    }
    std::vector<std::string> opened;
    for (int i = 0; i < 3; ++i) {
        host.repaints.clear();
        frame();
        auto requests = sent();
        ASSERT_EQ(requests.size(), 1u) << "frame " << i;
        opened.push_back(preload_path(requests[0]));
        // While more wait, the next frame comes at once.
        EXPECT_EQ(!host.repaints.empty() && host.repaints.front() == 0, i < 2) << "frame " << i;
    }
    EXPECT_EQ(opened, (std::vector<std::string> { "/picked/a.docx", "/picked/b.docx", "/picked/c.pdf" }));
    frame();
    EXPECT_TRUE(sent().empty());
}

TEST_F(FrameLoop, DroppedPathsOpenByKind)
{
    TemporaryDirectory folder("quarvel-dropped");
    quarvel::test::write_text(folder.path() / "Exhibits.final.zip", "not really an archive");
    quarvel::test::write_text(folder.path() / "LOUD.ZIP", "x");
    quarvel::test::write_text(folder.path() / "memo.docx", "x");
    std::string const fifo = (folder.path() / "pipe.zip").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    struct Case {
        std::string path;
        std::function<void()> check;
    };
    std::vector<Case> cases {
        // A folder becomes the library.
        { folder.string(), [&] { EXPECT_EQ(application->document_manager.library.root.path, folder.string()); } },
        // A lower-case .zip is a library archive named by its stem, rooted at its own file.
        { (folder.path() / "Exhibits.final.zip").string(), [&] {
             EXPECT_EQ(application->document_manager.library.root.path, (folder.path() / "Exhibits.final.zip").string());
             EXPECT_EQ(application->document_manager.library.root.name, "Exhibits.final");
             std::lock_guard lock(watcher->mutex);
             EXPECT_EQ(watcher->location.kind, document::WatchLocation::Kind::Zip);
             EXPECT_EQ(*watcher->location.bytes, "not really an archive");
         } },
        // In capitals it is opened as a document, which its extension refuses.
        { (folder.path() / "LOUD.ZIP").string(), [&] { EXPECT_EQ(application->messages.errors.back(), "ERROR: Unsupported file type: \"" + (folder.path() / "LOUD.ZIP").string() + "\""); } },
        // A named pipe is never read: an error entry, no wait.
        { fifo, [&] { EXPECT_EQ(application->messages.errors.back(), "ERROR: Couldn't parse document: \"" + fifo + "\""); } },
        // A document goes to the loader.
        { (folder.path() / "memo.docx").string(), [&] {
             auto requests = sent();
             ASSERT_EQ(requests.size(), 1u);
             EXPECT_EQ(preload_path(requests[0]), (folder.path() / "memo.docx").string());
         } },
    };
    for (auto const& entry : cases) {
        (void)sent();
        host.dropped.push_back({ entry.path });
        frame();
        SCOPED_TRACE(entry.path);
        entry.check();
    }
}

TEST_F(FrameLoop, AFocusRequestFocusesClearsTheCaretCopyAndStoresThePanes)
{
    auto first = application->open_focused(load(quarvel::test::shared_corpus_file("docx/pandoc/headers.docx").string()));
    frame();
    ASSERT_EQ(application->document_manager.focused(), first);

    auto second = application->document_manager.add_loaded(load(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx").string()));
    frame();
    // Its tab clicked where it is drawn.
    settings.credentials.stores = 0;
    ASSERT_TRUE(toolkit.click_item("tab single-paragraph.docx", [&] { application->update(context); }));
    EXPECT_EQ(application->document_manager.focused(), second);
    EXPECT_FALSE(application->commands.focus_asked(second));
    auto stored = settings.file.read();
    ASSERT_FALSE(stored.panels.empty());
    EXPECT_EQ(stored.panels.back().back(), quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx").string());
}

// Focus commands of one frame: the last asked for wins, one for a document closed since is
// passed over, and each is taken once.
TEST_F(FrameLoop, TheLastFocusAskedForWinsAndAClosedDocumentIsPassedOver)
{
    auto first = application->open_focused(load(quarvel::test::shared_corpus_file("docx/pandoc/headers.docx").string()));
    auto second = application->document_manager.add_loaded(load(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx").string()));
    frame();
    ASSERT_EQ(application->document_manager.focused(), first);

    application->commands.push(app::command::FocusDocument { first });
    application->commands.push(app::command::FocusDocument { second });
    frame();
    EXPECT_EQ(application->document_manager.focused(), second);
    EXPECT_FALSE(application->commands.has<app::command::FocusDocument>());

    application->commands.push(app::command::FocusDocument { first });
    application->document_manager.close(first, app::DocumentManager::FocusNext::No);
    frame();
    EXPECT_EQ(application->document_manager.focused(), second);
    EXPECT_FALSE(application->commands.has<app::command::FocusDocument>());
}

TEST_F(FrameLoop, WithoutDocumentsNothingIsLaidOutOrRequested)
{
    frame();
    frame();
    EXPECT_FALSE(application->has_open_documents());
    EXPECT_TRUE(sent().empty());
    // Idle, focused or not: no timed component asks for a frame; only input wakes the window.
    host.repaints.clear();
    frame();
    EXPECT_TRUE(host.repaints.empty());
    host.focused = false;
    frame();
    EXPECT_TRUE(host.repaints.empty());
    // A query typed into the find bar asks for the frame in which its search may run.
    application->find_bar.open = true;
    application->find_bar.search.query = "plain";
    auto const edited = quarvel::rendering::monotonic_now();
    application->find_bar.last_edit = edited;
    frame();
    // The search's pause from the edit, less what has passed since.
    double const passed = std::chrono::duration<double>(quarvel::rendering::monotonic_now() - edited).count();
    double const pause = std::chrono::duration<double>(app::FindBar::search_delay).count();
    ASSERT_FALSE(host.repaints.empty());
    EXPECT_GE(host.repaints.back(), pause - passed - 0.001);
    EXPECT_LE(host.repaints.back(), pause);
}

TEST_F(FrameLoop, ShownDocumentsAreLaidOut)
{
    auto handle = application->open_focused(load(quarvel::test::shared_corpus_file("docx/pandoc/headers.docx").string()));
    for (int i = 0; i < 4 && !application->focused_document_laid_out(); ++i)
        frame();
    EXPECT_TRUE(application->focused_document_laid_out());
    EXPECT_TRUE(handle.read()->canvas.has_pages());
}

// A long document shows its first pages, then is laid out whole: what the whole layout let go
// goes back once it is done, not only what the first pages' did.
TEST_F(FrameLoop, AWholeLayoutAfterTheFirstPagesGivesBackWhatItFreed)
{
    auto handle = application->open_focused(load(quarvel::test::shared_corpus_file("docx/poi/bug65649.docx").string()));
    bool shown_first = false;
    uint64_t asked_when_shown = 0;
    for (int i = 0; i < 20 && !application->focused_document_laid_out(); ++i) {
        frame();
        if (!shown_first && handle.read()->first_pages == document::OpenDocument::FirstPages::Shown) {
            shown_first = true;
            asked_when_shown = application->closed_documents.give_backs_asked();
        }
    }
    ASSERT_TRUE(application->focused_document_laid_out());
    ASSERT_TRUE(shown_first) << "the report is long enough to show its first pages ahead";
    EXPECT_GT(application->closed_documents.give_backs_asked(), asked_when_shown);
}

// The counts after a whole layout render every page and let it go: that memory is due to go
// back once nothing more is freed.
TEST_F(FrameLoop, WhatTheCountsAfterAWholeLayoutLetGoIsDueToGoBack)
{
    auto handle = application->open_focused(load(quarvel::test::shared_corpus_file("docx/poi/bug65649.docx").string()));
    for (int i = 0; i < 20 && !(application->focused_document_laid_out() && handle.read()->statistics); ++i)
        frame();
    ASSERT_TRUE(application->focused_document_laid_out());
    ASSERT_TRUE(handle.read()->statistics) << "counted after the layout";
    EXPECT_TRUE(application->closed_documents.next_give_back());
}

TEST_F(FrameLoop, AClosedDocumentGivesBackItsMemory)
{
    using quarvel::test::heap_in_use;
    auto const path = quarvel::test::shared_corpus_file("docx/poi/bug65649.docx").string();
    // A first open and close, so that the fonts and glyphs it needs stay out of the measure.
    for (int round = 0; round < 2; ++round) {
        size_t const before = heap_in_use();
        application->open_focused(load(path));
        for (int i = 0; i < 20 && !application->focused_document_laid_out(); ++i)
            frame();
        ASSERT_TRUE(application->focused_document_laid_out());
        size_t const opened = heap_in_use();
        ASSERT_GT(opened, before + (size_t(32) << 20)) << "a 178-page report takes tens of megabytes";
        application->document_manager.close_focused();
        for (int i = 0; i < 3; ++i)
            frame();
        EXPECT_FALSE(application->closed_documents.waiting());
        // Given back on the giver's thread: the frames do not wait for it.
        EXPECT_TRUE(application->closed_documents.wait_until_given_back(std::chrono::steady_clock::now() + std::chrono::seconds(30)));
        if (round == 1) {
            EXPECT_LT(heap_in_use(), before + (opened - before) / 20) << "closed, the document holds nothing";
        }
    }
}

TEST(ClosedDocuments, MemoryGoesBackOnceNothingHoldsAClosedDocument)
{
    app::ClosedDocuments closed;
    auto a = document::DocumentHandle::make(document::OpenDocument::blank());
    auto b = document::DocumentHandle::make(document::OpenDocument::blank());
    EXPECT_FALSE(closed.follow(std::vector { a, b }));
    // b closes, but a worker still holds it.
    EXPECT_FALSE(closed.follow(std::vector { a }));
    EXPECT_TRUE(closed.waiting());
    EXPECT_FALSE(closed.follow(std::vector { a }));
    b = {};
    EXPECT_TRUE(closed.follow(std::vector { a }));
    EXPECT_FALSE(closed.waiting());
    EXPECT_TRUE(closed.wait_until_given_back(std::chrono::steady_clock::now() + std::chrono::seconds(30)));
    EXPECT_FALSE(closed.follow(std::vector { a }));
    // A document freed as it closes gives its memory back in the next frame.
    a = {};
    EXPECT_TRUE(closed.follow(std::vector<document::DocumentHandle> {}));
}

// A whole layout, over the frames it takes, gives back what its passes left free when it
// ends; the layouts of edits, which end every keystroke, do not walk the heap.
TEST(ClosedDocuments, MemoryGoesBackAfterAWholeLayout)
{
    app::ClosedDocuments closed;
    auto handle = document::DocumentHandle::make(document::OpenDocument::blank());
    EXPECT_FALSE(closed.layout_step(handle, true, false));
    EXPECT_FALSE(closed.layout_step(handle, false, false));
    EXPECT_TRUE(closed.layout_step(handle, false, true));
    EXPECT_TRUE(closed.wait_until_given_back(std::chrono::steady_clock::now() + std::chrono::seconds(30)));
    // An edit laid out, then another.
    EXPECT_FALSE(closed.layout_step(handle, false, true));
    EXPECT_FALSE(closed.layout_step(handle, false, false));
    EXPECT_FALSE(closed.layout_step(handle, false, true));
    // A whole layout done in one frame.
    EXPECT_TRUE(closed.layout_step(handle, true, true));
}

// What the view's caches let go while the view stays (pages painted again as typing changes
// them) goes back once the painting stops, in one walk of the heap; a little freed memory is
// not worth one.
TEST(ClosedDocuments, MemoryFreedWhileTheViewStaysGoesBackOnceThePaintingStops)
{
    app::ClosedDocuments closed;
    size_t const worth = app::ClosedDocuments::freed_worth_giving_back;
    auto const settles = app::ClosedDocuments::freed_settles_for;
    auto const start = rendering::MonotonicTime {} + std::chrono::hours(1);
    EXPECT_FALSE(closed.freed(worth / 2, start));
    EXPECT_FALSE(closed.next_give_back()) << "not worth a walk";
    EXPECT_FALSE(closed.freed(0, start + std::chrono::hours(1)));
    // Paging: every frame lets some go.
    constexpr auto step = std::chrono::milliseconds(100);
    auto now = start;
    for (int frame = 0; frame < 30; ++frame) {
        now = start + frame * step;
        EXPECT_FALSE(closed.freed(worth / 4, now)) << "frame " << frame;
    }
    ASSERT_TRUE(closed.next_give_back());
    EXPECT_EQ(*closed.next_give_back(), now + settles);
    EXPECT_FALSE(closed.freed(0, now + settles - std::chrono::milliseconds(1)));
    EXPECT_TRUE(closed.freed(0, now + settles));
    EXPECT_TRUE(closed.wait_until_given_back(std::chrono::steady_clock::now() + std::chrono::seconds(30)));
    EXPECT_FALSE(closed.next_give_back());
    EXPECT_FALSE(closed.freed(0, now + 2 * settles)) << "given back once";
}

// While the view moves (pages passed let their rendered blocks go), what its caches let go
// goes back each time enough of it has gone, without waiting for the paging to stop.
TEST(ClosedDocuments, MemoryFreedWhilePagingGoesBackAsThePagingGoesOn)
{
    app::ClosedDocuments closed;
    size_t const worth = app::ClosedDocuments::freed_worth_giving_back;
    auto const start = rendering::MonotonicTime {} + std::chrono::hours(1);
    constexpr auto step = std::chrono::milliseconds(30);
    closed.passed(1);
    EXPECT_FALSE(closed.freed(worth / 2, start)) << "not worth a walk";
    uint64_t const asked = closed.give_backs_asked();
    // Thirty frames, each passing a page and letting a quarter of the worth go: a walk every
    // fourth frame.
    size_t walks = 0;
    for (int frame = 1; frame <= 30; ++frame) {
        closed.passed(1);
        walks += closed.freed(worth / 4, start + frame * step) ? 1 : 0;
    }
    EXPECT_EQ(walks, 8u);
    EXPECT_EQ(closed.give_backs_asked() - asked, walks);
    EXPECT_TRUE(closed.wait_until_given_back(std::chrono::steady_clock::now() + std::chrono::seconds(30)));
    // What is left once the paging stops is not worth a walk; frames without a page passed
    // wait for the painting to stop.
    EXPECT_FALSE(closed.next_give_back());
    EXPECT_FALSE(closed.freed(worth, start + 31 * step));
    ASSERT_TRUE(closed.next_give_back());
    EXPECT_EQ(*closed.next_give_back(), start + 31 * step + app::ClosedDocuments::freed_settles_for);
}

TEST_F(FrameLoop, LoadedDocumentsAreDroppedUntilTheResetIsDone)
{
    // The window's first frame, which takes no answer.
    frame();
    application->close_folder();
    ASSERT_TRUE(application->loader.reset_pending);
    auto sent_reset = sent();
    ASSERT_EQ(sent_reset.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<document::request::Reset>(sent_reset[0]));

    auto loaded = [&] {
        (void)loader_answers.send(document::response::Loaded { std::make_unique<document::OpenDocument>(load(quarvel::test::shared_corpus_file("docx/pandoc/headers.docx").string())), true });
    };
    loaded();
    frame();
    EXPECT_FALSE(application->has_open_documents());
    (void)loader_answers.send(document::response::ResetDone {});
    loaded();
    // One answer a frame: the reset, then the document.
    frame();
    EXPECT_FALSE(application->loader.reset_pending);
    EXPECT_FALSE(application->has_open_documents());
    frame();
    EXPECT_TRUE(application->has_open_documents());
}

TEST_F(FrameLoop, PageAnswersOutsideTheDocumentAreDropped)
{
    auto pdf = document::OpenDocument::blank();
    pdf.is_pdf = true;
    pdf.path = "/scans/five.pdf";
    pdf.pdf_data.textured_pages.resize(5);
    application->open_focused(std::move(pdf));
    frame();

    document::PdfRaster white { 2, 1, std::vector<uint8_t>(8, 255) };
    (void)loader_answers.send(document::response::PageRendered { "/scans/five.pdf", 7, white });
    frame();
    EXPECT_EQ(application->textures.page_textures.size(), 0u);
    EXPECT_TRUE(host.uploaded.empty());

    application->storage.dark_mode = true;
    (void)loader_answers.send(document::response::PageRendered { "/scans/five.pdf", 2, white });
    frame();
    EXPECT_EQ(application->layout_context.dark_mode, rendering::DarkMode::On) << "the frame lays out in the settings' mode";
    ASSERT_EQ(host.uploaded.size(), 1u);
    EXPECT_EQ(host.uploaded[0].pixels, (std::vector<uint8_t> { 26, 26, 26, 255, 26, 26, 26, 255 }));
    EXPECT_TRUE(application->textures.page_textures.contains("/scans/five.pdf", 2));

    // A page larger than the largest texture is scaled down to fit.
    host.texture_side = 100;
    document::PdfRaster wide { 400, 50, std::vector<uint8_t>(400 * 50 * 4, 255) };
    (void)loader_answers.send(document::response::PageRendered { "/scans/five.pdf", 3, wide });
    frame();
    ASSERT_EQ(host.uploaded.size(), 2u);
    EXPECT_EQ(host.uploaded[1].width, 100);
    EXPECT_EQ(host.uploaded[1].height, 12);
    // Closing the document frees its textures.
    application->document_manager.close_focused();
    frame();
    EXPECT_EQ(application->textures.page_textures.size(), 0u);
    EXPECT_EQ(host.freed.size(), 2u);
}

TEST_F(FrameLoop, VisiblePagesAreFetchedOnePerFrame)
{
    auto pdf = document::OpenDocument::blank();
    pdf.is_pdf = true;
    pdf.path = "/scans/fifty.pdf";
    pdf.pdf_data.textured_pages.resize(50);
    pdf.pdf_data.visible_pages = { 0, 1, 2 };
    auto handle = application->open_focused(std::move(pdf));
    frame();
    std::vector<uint16_t> fetched;
    for (int i = 0; i < 4; ++i) {
        for (auto const& request : sent()) {
            if (auto const* fetch = std::get_if<document::request::FetchPage>(&request))
                fetched.push_back(fetch->page);
        }
        // The record has no page geometry for the canvas to place: the pages it would show
        // are given again before each frame.
        handle.write()->pdf_data.visible_pages = { 0, 1, 2 };
        frame();
    }
    // The first frame focused it; the pages follow one a frame, then prefetches.
    EXPECT_EQ(fetched, (std::vector<uint16_t> { 0, 1, 2 }));
}

TEST(PageTextures, TheLeastRecentlyShownGoPastTheBudget)
{
    quarvel::test::FakeHost host;
    app::PageTextures textures(100);
    platform::RgbaImage image { 5, 1, std::vector<uint8_t>(20, 0) };
    EXPECT_TRUE(textures.put(host, "/a.pdf", 0, image).empty());
    EXPECT_TRUE(textures.put(host, "/a.pdf", 1, image).empty());
    EXPECT_TRUE(textures.put(host, "/b.pdf", 0, image).empty());
    EXPECT_NE(textures.show("/a.pdf", 0), nullptr);
    EXPECT_TRUE(textures.put(host, "/a.pdf", 2, image).empty());
    EXPECT_TRUE(textures.put(host, "/a.pdf", 3, image).empty());
    EXPECT_EQ(textures.bytes(), 100u);
    // Page 1 of a.pdf was shown least recently.
    auto evicted = textures.put(host, "/b.pdf", 1, image);
    ASSERT_EQ(evicted.size(), 1u);
    EXPECT_EQ(evicted[0].path, "/a.pdf");
    EXPECT_EQ(evicted[0].page, 1u);
    EXPECT_FALSE(textures.contains("/a.pdf", 1));
    EXPECT_TRUE(textures.contains("/a.pdf", 0));
    // A new rendering of the same page replaces and frees the old texture.
    size_t freed = host.freed.size();
    EXPECT_TRUE(textures.put(host, "/b.pdf", 1, image).empty());
    EXPECT_EQ(host.freed.size(), freed + 1);
    EXPECT_EQ(textures.size(), 5u);
}

TEST(PageTextures, ThoseNotShownForAWhileGoAndTheBudgetIsShared)
{
    quarvel::test::FakeHost host;
    auto budget = std::make_shared<app::TextureBudget>(app::TextureBudget::fixed(100));
    app::PageTextures textures(budget);
    platform::RgbaImage image { 5, 1, std::vector<uint8_t>(20, 0) };
    rendering::MonotonicTime const start {};
    textures.begin_frame(start);
    EXPECT_FALSE(textures.next_release());
    EXPECT_TRUE(textures.put(host, "/a.pdf", 0, image).empty());
    EXPECT_TRUE(textures.put(host, "/a.pdf", 1, image).empty());
    EXPECT_EQ(budget->used, 40u);
    // On screen they are due nowhere; a frame that shows neither makes them due.
    EXPECT_FALSE(textures.next_release());
    textures.begin_frame(start + std::chrono::seconds(1));
    EXPECT_EQ(textures.next_release(), start + app::texture_kept_unshown);

    // Page 0 is shown again later; page 1 is not.
    textures.begin_frame(start + std::chrono::seconds(15));
    EXPECT_NE(textures.show("/a.pdf", 0), nullptr);
    EXPECT_TRUE(textures.release_unshown(host, start + std::chrono::seconds(19)).empty());
    auto released = textures.release_unshown(host, start + app::texture_kept_unshown);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].page, 1u);
    EXPECT_TRUE(textures.contains("/a.pdf", 0));
    EXPECT_EQ(budget->used, 20u);
    // A page on screen stays however long it was not shown again (the window drew no frame).
    EXPECT_TRUE(textures.release_unshown(host, start + std::chrono::seconds(60)).empty());
    textures.begin_frame(start + std::chrono::seconds(16));
    EXPECT_EQ(textures.next_release(), start + std::chrono::seconds(15) + app::texture_kept_unshown);

    // What others take of the shared budget leaves less room: the oldest texture out of view goes.
    textures.begin_frame(start + std::chrono::seconds(17));
    budget->used += 70;
    auto evicted = textures.put(host, "/b.pdf", 0, image);
    ASSERT_EQ(evicted.size(), 1u);
    EXPECT_EQ(evicted[0].path, "/a.pdf");
    EXPECT_EQ(budget->used, 90u);
    textures.clear(host);
    EXPECT_EQ(budget->used, 70u);
}

TEST(TextureBudget, IsWhatTheViewsOfTheLastFrameNeeded)
{
    app::TextureBudget budget;
    EXPECT_EQ(budget.limit(), 0u);
    budget.begin_frame();
    budget.need(300);
    budget.need(200);
    EXPECT_EQ(budget.limit(), 500u) << "a frame's own count raises the limit while it is drawn";
    budget.end_frame();
    EXPECT_EQ(budget.limit(), 500u);
    // A smaller view: the last frame's count holds until the new one passes it, then the new
    // one is the limit.
    budget.begin_frame();
    budget.need(100);
    EXPECT_EQ(budget.limit(), 500u);
    budget.end_frame();
    EXPECT_EQ(budget.limit(), 100u);
    budget.used = 150;
    EXPECT_TRUE(budget.over());
}

// Pages in view are never freed for room, however small the budget; once out of view, what
// passes the budget goes by time, at a deadline the store gives, with no frame in between.
TEST(PageTextures, PagesInViewStayPastTheBudgetAndTheRestGoByTime)
{
    quarvel::test::FakeHost host;
    auto budget = std::make_shared<app::TextureBudget>();
    app::PageTextures textures(budget);
    platform::RgbaImage image { 5, 1, std::vector<uint8_t>(20, 0) };
    rendering::MonotonicTime const start {};
    auto shown_frame = [&](rendering::MonotonicTime at, std::vector<uint64_t> const& pages) {
        budget->begin_frame();
        textures.begin_frame(at);
        for (uint64_t page : pages)
            textures.keep("/a.pdf", page, 5, 1);
        budget->end_frame();
    };
    // Three pages in view need 60 bytes; a fourth arrives for the view as well.
    shown_frame(start, {});
    for (uint64_t page = 0; page < 3; ++page)
        EXPECT_TRUE(textures.put(host, "/a.pdf", page, image).empty());
    shown_frame(start, { 0, 1, 2 });
    EXPECT_EQ(budget->limit(), 60u);
    EXPECT_TRUE(textures.put(host, "/a.pdf", 3, image).empty()) << "a page in view was freed for room";
    EXPECT_EQ(budget->used, 80u);

    // The view moves on to pages 2 and 3 only: 40 bytes. Pages 0 and 1 stay a while.
    auto const moved = start + std::chrono::milliseconds(200);
    shown_frame(moved, { 2, 3 });
    EXPECT_EQ(budget->limit(), 40u);
    EXPECT_TRUE(textures.release_unshown(host, moved).empty());
    EXPECT_EQ(textures.next_release(), start + app::texture_kept_over_budget) << "the window is woken when the first is due";
    auto released = textures.release_unshown(host, start + app::texture_kept_over_budget);
    ASSERT_EQ(released.size(), 2u);
    EXPECT_EQ(released[0].page, 0u);
    EXPECT_EQ(released[1].page, 1u);
    EXPECT_EQ(budget->used, 40u);
    EXPECT_TRUE(textures.contains("/a.pdf", 2));
    EXPECT_TRUE(textures.contains("/a.pdf", 3));
    // Within the budget, the pages on screen are due nowhere.
    EXPECT_FALSE(textures.next_release());
}

// A page whose texture is still to come counts what the loader will render: 1024 pixels wide.
TEST(PageTextures, APageWithoutItsTextureCountsWhatItWillTake)
{
    struct Case {
        float width;
        float height;
        size_t bytes;
    };
    Case const cases[] = {
        { 612, 792, size_t(1024) * 1325 * 4 },
        { 595.2756f, 841.8898f, size_t(1024) * 1448 * 4 },
        { 842, 595, size_t(1024) * 723 * 4 },
    };
    for (auto const& c : cases) {
        auto budget = std::make_shared<app::TextureBudget>();
        app::PageTextures textures(budget);
        budget->begin_frame();
        textures.keep("/a.pdf", 0, c.width, c.height);
        EXPECT_EQ(budget->limit(), c.bytes) << c.width << " x " << c.height;
    }
}

TEST(PageImage, DarkModeTurnsPaperDarkAndInkLight)
{
    document::PdfRaster raster { 3, 1, { 255, 255, 255, 255, 0, 0, 0, 128, 229, 10, 230, 7 } };
    EXPECT_EQ(app::page_image(raster, app::DarkPages::Yes).pixels, (std::vector<uint8_t> { 26, 26, 26, 255, 255, 255, 255, 128, 26, 245, 26, 7 }));
    EXPECT_EQ(app::page_image(raster, app::DarkPages::No).pixels, raster.pixels);
    // Fewer pixels than the size says: no image.
    document::PdfRaster short_raster { 4, 4, std::vector<uint8_t>(8, 0) };
    EXPECT_TRUE(app::page_image(short_raster, app::DarkPages::No).is_empty());
}

TEST(DocumentFonts, TheFontSetKeyIsHundredthsOfAPixel)
{
    auto context = rendering::LayoutContext::with_builtin_fonts();
    app::begin_document_fonts(context, 1.5f, 4096);
    EXPECT_TRUE(context.font_set(150));
    app::begin_document_fonts(context, 0.005f, 4096);
    EXPECT_TRUE(context.font_set(0));
    EXPECT_EQ(context.font_sets.size(), 2u);
}

TEST_F(FrameLoop, ANewFontDiscardsOnePassOnly)
{
    auto handle = application->open_focused(load(quarvel::test::shared_corpus_file("docx/pandoc/headers.docx").string()));
    for (int i = 0; i < 4 && !application->focused_document_laid_out(); ++i)
        frame();
    ASSERT_TRUE(application->focused_document_laid_out());
    // A pass that loaded nothing is shown.
    application->layout_context.fonts_changed = false;
    app::finish_document_fonts(*application, host);
    host.discards.clear();
    // A font registered during each of two passes in a row: the first is discarded, the
    // rerun is shown whatever it loads.
    application->layout_context.fonts_changed = true;
    app::finish_document_fonts(*application, host);
    EXPECT_EQ(host.discards, std::vector<std::string> { "Loaded a new required font." });
    application->layout_context.fonts_changed = true;
    app::finish_document_fonts(*application, host);
    EXPECT_EQ(host.discards.size(), 1u);
    // After a shown pass a new font discards again.
    app::finish_document_fonts(*application, host);
    application->layout_context.fonts_changed = true;
    app::finish_document_fonts(*application, host);
    EXPECT_EQ(host.discards.size(), 2u);
    // The shown document keeps its layout: fonts that came change no text shaped before.
    EXPECT_EQ(handle.read()->layout->package.stage(), rendering::LayoutStage::Paginated);
    for (int i = 0; i < 4 && !application->focused_document_laid_out(); ++i)
        frame();
    EXPECT_TRUE(application->focused_document_laid_out());
}

// A document that brings fonts of its own (and takes them away as it closes) leaves the one
// laid out before as it was: shown again, its pages come from the text shaped before.
TEST_F(FrameLoop, FontsAnotherDocumentBringsShapeNothingAgain)
{
    // The focus moves in the frame after a document opens or is focused.
    auto lay_out = [&] {
        frame();
        for (int i = 0; i < 20 && !application->focused_document_laid_out(); ++i)
            frame();
        frame();
    };
    auto contract = application->open_focused(load(quarvel::test::shared_corpus_file("docx/legal/common-paper-mutual-nda.docx").string()));
    lay_out();
    ASSERT_TRUE(application->focused_document_laid_out());
    auto const shaped_at = contract.read()->layout->package.shaped()->shaped_at;

    TemporaryDirectory folder { "frame-loop-fonts" };
    auto bytes = rendering::builtin_font_data(rendering::BuiltinFontFile::LiberationSerifRegular);
    quarvel::test::write_text(folder.path() / "embeds.docx", quarvel::test::embedded_fonts_package({ reinterpret_cast<char const*>(bytes.data()), bytes.size() }, 1u << 20, 2, 4));
    auto embedding = application->open_focused(load((folder.path() / "embeds.docx").string()));
    lay_out();
    ASSERT_TRUE(application->focused_document_laid_out());
    ASSERT_TRUE(application->document_manager.is_focused(embedding));
    ASSERT_EQ(application->layout_context.font_registry.embedded_owners.size(), 2u) << "the document brought no fonts";

    auto blocks_shaped = [&] { return contract.read()->layout->shaping.blocks; };
    uint64_t const shaped = blocks_shaped();
    application->document_manager.focus(contract);
    lay_out();
    EXPECT_TRUE(application->document_manager.is_focused(contract));
    EXPECT_TRUE(application->focused_document_laid_out());
    EXPECT_EQ(blocks_shaped(), shaped) << "the document shown again was shaped again";
    EXPECT_EQ(contract.read()->layout->package.shaped()->shaped_at, shaped_at);

    application->document_manager.close(embedding, app::DocumentManager::FocusNext::No);
    embedding = {};
    lay_out();
    EXPECT_TRUE(application->layout_context.font_registry.embedded_owners.empty());
    EXPECT_TRUE(application->focused_document_laid_out());
    EXPECT_EQ(blocks_shaped(), shaped) << "the fonts that went shaped the document again";
}

// The redline of two tabs is built on a worker from copies of both models taken at the click:
// the frame of the click does not wait for the comparison, a side closed meanwhile changes
// nothing, and the redline opens focused in the frame after it is built.
TEST_F(FrameLoop, ATabsRedlineIsBuiltOnAWorkerFromItsSidesAsTheyStood)
{
    std::vector<std::function<void()>> jobs;
    application->loader.start_worker = [&](std::function<void()> job) { jobs.push_back(std::move(job)); };
    auto original = application->open_focused(load(quarvel::test::single_paragraph_source));
    auto modified = application->open_focused(load(quarvel::test::shared_corpus_file("docx/mammoth/simple-list.docx").string()));
    auto const expected = document::redline_job(original, modified)().plain_text();
    frame();
    app::set_comparison_side(application->tab_targets(), original, app::ComparisonSide::Original, app::RedlineNow::No);
    app::set_comparison_side(application->tab_targets(), modified, app::ComparisonSide::Modified, app::RedlineNow::Yes);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(application->document_manager.documents().size(), 2u);
    EXPECT_FALSE(application->focused_document_laid_out()) << "scripts must wait for the redline";
    frame();
    EXPECT_EQ(application->document_manager.documents().size(), 2u);

    application->document_manager.close(modified, app::DocumentManager::FocusNext::Yes);
    int const woken = wakes;
    jobs.front()();
    EXPECT_GT(wakes, woken);
    frame();
    auto focused = application->document_manager.focused();
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->read()->file_name, "redline.simple-list.docx");
    EXPECT_EQ(focused->read()->plain_text(), expected);
    for (int i = 0; i < 10 && !application->focused_document_laid_out(); ++i)
        frame();
    EXPECT_TRUE(application->focused_document_laid_out());
}

// The edited page's sheet is painted again in its own texture, over the rows that changed only.
TEST_F(FrameLoop, AnEditPaintsTheSheetOfItsPageAgainAndKeepsTheOthers)
{
    host.paints_sheets = true;
    // Several pages in sight.
    toolkit.resize(1280, 2400);
    auto record = load(quarvel::test::shared_corpus_file("docx/legal/openagreements-confidentiality-invention-assignment-agreement-fill.docx").string());
    record.zoom = record.drawn_zoom = 0.5f;
    auto handle = application->open_focused(std::move(record));
    for (int i = 0; i < 40 && !application->focused_document_laid_out(); ++i)
        frame();
    frame();
    frame();
    auto const& sheets = application->textures.page_sheets;
    size_t const kept = sheets.size();
    ASSERT_GE(kept, 4u) << "pages in sight, each on its sheet";
    size_t const painted = host.sheets_painted;
    frame();
    EXPECT_EQ(host.sheets_painted, painted) << "a frame without change paints no sheet";

    // One character on the first line of a top-level paragraph of the second page.
    std::vector<void const*> before;
    std::optional<cursor::Cursor> caret;
    // The edited line, in points from the second page's top.
    float line_top = 0;
    float line_bottom = 0;
    float page_height = 0;
    {
        auto document = handle.read();
        for (auto const& page : document->canvas.pages())
            before.push_back(page.get());
        auto const& second = document->canvas.pages()[1]->page_rect;
        page_height = second.height();
        for (auto const& item : document->canvas.items()) {
            if (item.rect.min_y >= second.min_y && item.rect.max_y <= second.max_y && !item.glyphs.empty() && item.cursor.container.kind == cursor::StoryKind::Body && item.cursor.path.depth == 0) {
                caret = item.cursor;
                line_top = item.rect.min_y - second.min_y;
                line_bottom = item.rect.max_y - second.min_y;
                break;
            }
        }
    }
    ASSERT_TRUE(caret);
    handle.write()->cursor = *caret;
    application->editor.queue_operation(handle, cursor::EditOp(cursor::edit::InsertText { "x" }));
    for (int i = 0; i < 40 && !application->focused_document_laid_out(); ++i)
        frame();
    frame();
    size_t changed = 0;
    {
        auto document = handle.read();
        ASSERT_EQ(document->canvas.pages().size(), before.size());
        for (size_t i = 0; i < before.size(); ++i)
            changed += document->canvas.pages()[i].get() != before[i];
    }
    // The pagination takes up from the page before the edit's and hands the rest over.
    EXPECT_GE(changed, 1u);
    EXPECT_LE(changed, 2u) << "the layout handed the other pages over as they were";
    EXPECT_EQ(host.sheets_painted, painted) << "no new sheet: the pages laid out again are painted in the textures they had";
    ASSERT_EQ(host.repaints_of_sheets.size(), changed) << "only the pages laid out again are painted again";
    EXPECT_EQ(sheets.size(), kept) << "the old sheets of those pages went at once";
    EXPECT_EQ(sheets.painted_in_part(), changed);
    // What the key changed is painted again, and little of the rest (a page laid out again the
    // same is not painted at all).
    ASSERT_GT(page_height, 0);
    auto const& first = host.repaints_of_sheets.front();
    float const scale = float(first.height) / page_height;
    int64_t area = 0;
    bool line_painted = false;
    for (auto const& repaint : host.repaints_of_sheets) {
        for (auto const& part : repaint.parts) {
            area += int64_t(part.width()) * part.height();
            line_painted = line_painted || (part.y0 <= int(line_top * scale) + 1 && part.y1 >= int(line_bottom * scale));
        }
    }
    EXPECT_TRUE(line_painted) << "the edited line, " << line_top << " to " << line_bottom << " points down the page";
    EXPECT_LT(area * 4, int64_t(first.width) * first.height) << "a quarter of a sheet or more painted again for one character";
}

// The budget of page textures follows the window: what the sheets of the pages in view take
// at its size, the zoom and the density, and two pages more after them (the view is at the
// document's top). A closed document takes its sheets and its part of the budget with it.
TEST_F(FrameLoop, TheTextureBudgetFollowsTheWindow)
{
    host.paints_sheets = true;
    struct Case {
        int width;
        int height;
        float zoom;
        float density;
    };
    Case const cases[] = {
        { 400, 300, 1.0f, 1.0f },
        { 1280, 1200, 1.0f, 1.0f },
        { 1280, 2400, 1.0f, 1.0f },
        { 1280, 2400, 0.5f, 1.0f },
        { 1280, 1200, 2.0f, 1.0f },
        { 1280, 1200, 1.0f, 2.0f },
    };
    auto const path = quarvel::test::shared_corpus_file("docx/legal/openagreements-confidentiality-invention-assignment-agreement-fill.docx").string();
    auto const& sheets = application->textures.page_sheets;
    std::vector<size_t> limits;
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " + std::to_string(c.zoom) + ", density " + std::to_string(c.density));
        toolkit.resize(c.width, c.height);
        host.pixels_per_point = c.density;
        ImGui::GetIO().DisplayFramebufferScale = ImVec2(c.density, c.density);
        auto record = load(path);
        record.zoom = record.drawn_zoom = c.zoom;
        auto handle = application->open_focused(std::move(record));
        for (int i = 0; i < 40 && !application->focused_document_laid_out(); ++i)
            frame();
        frame();
        frame();
        rendering::Rect page;
        {
            auto document = handle.read();
            auto const* paginated = std::as_const(*document->layout).package.paginated();
            ASSERT_TRUE(paginated);
            ASSERT_GT(paginated->pages.size(), 4u);
            page = paginated->pages.front().page_rect;
            for (auto const& other : paginated->pages)
                ASSERT_EQ(other.page_rect.height(), page.height()) << "the pages are of one size";
        }
        size_t const in_view = sheets.on_screen();
        ASSERT_GE(in_view, 1u);
        size_t const sheet = size_t(std::ceil(page.width() * c.density) + 1) * size_t(std::ceil(page.height() * c.density) + 1) * 4;
        auto const& budget = *application->textures.budget;
        EXPECT_EQ(budget.limit(), (in_view + 2) * sheet) << in_view << " pages in view";
        EXPECT_LE(sheets.bytes(), budget.limit());
        limits.push_back(budget.limit());
        application->document_manager.close_focused();
        frame();
        EXPECT_EQ(sheets.size(), 0u);
        EXPECT_EQ(budget.used, 0u);
    }
    ImGui::GetIO().DisplayFramebufferScale = ImVec2(1, 1);
    ASSERT_EQ(limits.size(), std::size(cases));
    // A larger window, zoom or density: a larger budget; a small window, a small one.
    EXPECT_LT(limits[0], limits[1]);
    EXPECT_LT(limits[1], limits[2]);
    EXPECT_LT(limits[1], limits[4]);
    EXPECT_LT(limits[1], limits[5]);
    EXPECT_LT(limits[3], limits[2]) << "half the zoom, more pages in view, each a quarter as large";
}

TEST(Panes, ShareTheAvailableWidthAndAreFixedForAFrameAfterAChange)
{
    struct Case {
        float available;
        size_t count;
        bool resized;
        app::PaneWidths expected;
    };
    Case const cases[] = {
        { 1000, 2, false, { 500, 96, false } },
        { 1000, 1, true, { 1000, 1000, true } },
        { 150, 2, false, { 75, 75, false } },
        { 900, 3, true, { 300, 300, true } },
    };
    for (auto const& entry : cases) {
        auto widths = app::pane_widths(entry.available, entry.count, entry.resized);
        EXPECT_EQ(widths.initial, entry.expected.initial);
        EXPECT_EQ(widths.minimum, entry.expected.minimum);
        EXPECT_EQ(widths.fixed, entry.expected.fixed);
    }
}

// Keys that come in one frame act in the order they were typed: a move before typed text
// moves first, an undo before more typing undoes first.
TEST_F(FrameLoop, KeysOfOneFrameActInTheirOrder)
{
    using platform::InputEvent;
    using platform::Key;
    auto const command = platform::Modifiers::ctrl() | platform::Modifiers::command();
    auto const none = platform::Modifiers::none();
    auto const shift = platform::Modifiers::shift();
    struct Case {
        char const* name;
        std::vector<InputEvent> events;
        char const* text;
    };
    Case const cases[] = {
        { "End, then typing", { InputEvent::key(Key::End, none), InputEvent::typed("!") }, "Walking on imported air!|" },
        { "typing, Left, typing", { InputEvent::typed("ab"), InputEvent::key(Key::ArrowLeft, none), InputEvent::typed("c") }, "acbWalking on imported air|" },
        { "typing, undo, typing", { InputEvent::typed("ab"), InputEvent::key(Key::Z, command), InputEvent::typed("c") }, "cWalking on imported air|" },
        { "Right twice, Backspace", { InputEvent::key(Key::ArrowRight, none), InputEvent::key(Key::ArrowRight, none), InputEvent::key(Key::Backspace, none) }, "Wlking on imported air|" },
        // Shift is let go before the frame starts: the presses themselves carry it.
        { "Shift+Right twice, typing", { InputEvent::key(Key::ArrowRight, shift), InputEvent::key(Key::ArrowRight, shift), InputEvent::typed("X") }, "Xlking on imported air|" },
        { "Shift+Right, Right, typing", { InputEvent::key(Key::ArrowRight, shift), InputEvent::key(Key::ArrowRight, none), InputEvent::typed("X") }, "WXalking on imported air|" },
        // As a keyboard types: each letter's key press, then its character.
        { "a word typed over a selection", { InputEvent::key(Key::ArrowRight, shift), InputEvent::key(Key::ArrowRight, shift), InputEvent::key(Key::ArrowRight, shift), InputEvent::key(Key::X, shift), InputEvent::typed("X"), InputEvent::key(Key::Y, shift), InputEvent::typed("Y"), InputEvent::key(Key::Z, shift), InputEvent::typed("Z") }, "XYZking on imported air|" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = application->open_focused(load(quarvel::test::single_paragraph_source));
        frame();
        frame();
        for (auto const& event : c.events)
            input.push(event);
        for (int i = 0; i < 6; ++i)
            frame();
        EXPECT_EQ(document.read()->plain_text(), c.text);
        application->document_manager.close_focused();
        frame();
    }
}

// While a dialog of the program's is open, the frame's keys are its alone: neither the document
// nor the window's shortcuts take any.
TEST_F(FrameLoop, KeysWhileADialogIsOpenAreItsAlone)
{
    using platform::InputEvent;
    using platform::Key;
    auto const command = platform::Modifiers::ctrl() | platform::Modifiers::command();
    auto document = application->open_focused(load(quarvel::test::single_paragraph_source));
    frame();
    frame();
    application->furniture.modal = app::Modal(app::Modal::Matter {});
    size_t const count = application->document_manager.unique_documents().size();
    for (auto const& event : { InputEvent::typed("ab"), InputEvent::key(Key::B, command), InputEvent::key(Key::N, command), InputEvent::key(Key::F, command),
             InputEvent::key(Key::Enter, platform::Modifiers::none()) })
        input.push(event);
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(document.read()->plain_text(), "Walking on imported air|");
    EXPECT_EQ(application->document_manager.unique_documents().size(), count) << "Ctrl+N made no document";
    EXPECT_FALSE(application->find_bar.open) << "Ctrl+F opened no find bar";
    EXPECT_TRUE(application->document_steps.empty());
    EXPECT_FALSE(application->editor.pending_run_properties) << "Ctrl+B toggled nothing";
}

namespace {

std::string saved(docx::Docx const& model)
{
    auto bytes = model.save_to_bytes();
    EXPECT_FALSE(bytes.is_error());
    return bytes.is_error() ? std::string() : bytes.release_value();
}

}

// Ctrl+T takes the selection as the original text, Ctrl+Shift+T as the modified one, and the
// frame's background pump opens their redline; each later Ctrl+Shift+T compares against the
// same original, in a new record.
TEST_F(FrameLoop, TheSelectionsComparedByKeysOpenRedlinesAgainstOneOriginal)
{
    auto const command = platform::Modifiers::ctrl() | platform::Modifiers::command();
    auto const shift_command = command | platform::Modifiers::shift();
    auto document = application->open_focused(load(quarvel::test::single_paragraph_source));
    frame();
    frame();
    input.push_key_press(platform::Key::A, command);
    frame();
    input.push_key_press(platform::Key::T, command);
    frame();
    EXPECT_EQ(application->comparison.original, "Walking on imported air");
    std::vector<document::DocumentHandle> redlines;
    for (std::string const added : { " today", " again" }) {
        input.push_key_press(platform::Key::End, command);
        frame();
        input.push_text(added);
        frame();
        input.push_key_press(platform::Key::A, command);
        frame();
        input.push_key_press(platform::Key::T, shift_command);
        // The next frame's background work builds the redline, which asks for the focus.
        frame();
        frame();
        frame();
        auto redline = application->document_manager.focused();
        ASSERT_TRUE(redline);
        ASSERT_FALSE(*redline == document);
        redlines.push_back(*redline);
        EXPECT_EQ(saved(redline->read()->docx), saved(document::redline_texts("Walking on imported air", application->comparison.modified).docx));
        // Back to the document, by its tab, for the next edit.
        ASSERT_TRUE(toolkit.click_item("tab single-paragraph.docx", [&] { application->update(context); }));
        ASSERT_TRUE(application->document_manager.focused() == document);
    }
    EXPECT_EQ(application->comparison.modified, "Walking on imported air today again");
    EXPECT_FALSE(redlines[0] == redlines[1]);
    // Without another Ctrl+Shift+T nothing more opens.
    size_t const count = application->document_manager.unique_documents().size();
    frame();
    frame();
    EXPECT_EQ(application->document_manager.unique_documents().size(), count);
}

// What the folder watcher finds is listed in the library and described by the loader, never
// loaded until it is opened: a folder of thousands costs no record each.
TEST_F(FrameLoop, FilesTheWatcherFindsAreListedAndLoadedWhenOpened)
{
    TemporaryDirectory folder("quarvel-matter");
    std::filesystem::create_directories(folder.path() / "sub");
    std::string const a = (folder.path() / "a.docx").string();
    std::string const b = (folder.path() / "sub/b.pdf").string();
    quarvel::test::write_text(a, "not a package");
    quarvel::test::write_text(b, "%PDF-1.4");
    application->open_folder(folder.string());
    (void)sent();
    {
        std::lock_guard lock(watcher->mutex);
        watcher->found.push_back({ a, std::nullopt, false });
        watcher->found.push_back({ b, std::nullopt, false });
        watcher->found.push_back({ a, std::nullopt, false });
    }
    frame();
    std::vector<std::string> described;
    for (auto const& request : sent()) {
        ASSERT_TRUE(std::holds_alternative<document::request::Describe>(request));
        described.push_back(std::get<document::request::Describe>(request).path);
    }
    EXPECT_EQ(described, (std::vector<std::string> { a, b }));
    EXPECT_FALSE(application->has_open_documents());
    EXPECT_FALSE(application->library_described());

    (void)loader_answers.send(document::response::Described { b, { document::LibraryDocumentState::ReadOnly, true } });
    frame();
    (void)loader_answers.send(document::response::LoadFailed { a, "damaged", false });
    frame();
    EXPECT_TRUE(application->library_described());
    // The tree the panel draws its rows from.
    auto const& root = application->document_manager.library.root;
    ASSERT_EQ(root.children.size(), 1u);
    ASSERT_EQ(root.children[0].files.size(), 1u);
    EXPECT_EQ(root.children[0].files[0].kind, (document::LibraryDocumentKind { document::LibraryDocumentState::ReadOnly, true }));
    ASSERT_EQ(root.files.size(), 1u);
    EXPECT_FALSE(root.files[0].kind);

    // Opened from the library, a file is loaded to be shown.
    application->open_library_file(b);
    auto requests = sent();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(preload_path(requests[0]), b);
    EXPECT_TRUE(std::get<document::request::Preload>(requests[0]).flag);
}

// An archive's entries have no file: their contents wait in the library until one is opened.
// An archive's entry is listed with its entry, which the loader inflates to describe it and
// again to open it; a refused one is never sent, and opening it says why.
TEST_F(FrameLoop, AnArchiveEntryIsOpenedFromItsEntry)
{
    using docx::test::ZipBytes;
    auto bytes = std::make_shared<std::string const>(ZipBytes::build(std::vector { ZipBytes::stored("brief.docx", "entry bytes") }));
    application->open_zip_archive("/downloads/matter.zip", bytes);
    (void)sent();
    auto archive = docx::Archive::open(bytes).value();
    {
        std::lock_guard lock(watcher->mutex);
        watcher->found.push_back({ "matter/brief.docx", std::nullopt, false, std::nullopt, document::ArchiveEntry { archive, 0 } });
        watcher->found.push_back({ "matter/twice.docx", std::nullopt, false, std::nullopt, std::nullopt, std::string("the archive holds 2 entries named \"twice.docx\"") });
    }
    frame();
    auto requests = sent();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<document::request::Describe>(requests[0]));
    auto const& described = std::get<document::request::Describe>(requests[0]);
    EXPECT_FALSE(described.contents);
    EXPECT_EQ(described.entry->read().value(), "entry bytes");
    EXPECT_EQ(application->messages.errors.back(), "the archive holds 2 entries named \"twice.docx\"");
    application->open_library_file("matter/brief.docx");
    requests = sent();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<document::request::Preload>(requests[0]));
    EXPECT_EQ(std::get<document::request::Preload>(requests[0]).entry->read().value(), "entry bytes");
    application->messages.errors.clear();
    application->open_library_file("matter/twice.docx");
    EXPECT_TRUE(sent().empty());
    ASSERT_EQ(application->messages.errors.size(), 1u);
    EXPECT_EQ(application->messages.errors.back(), "the archive holds 2 entries named \"twice.docx\"");
}

// A document whose layout runs out of memory shows no pages and says why; the document beside
// it is laid out as ever.
TEST_F(FrameLoop, ALayoutThatRunsOutOfMemoryEndsThatDocumentAlone)
{
    ::setenv("QUARVEL_INJECT_FAULT", "layout=bomb", 1);
    auto bomb_record = load(quarvel::test::shared_corpus_file("docx/pandoc/headers.docx").string());
    bomb_record.file_name = "bomb.docx";
    auto bomb = application->open_focused(std::move(bomb_record));
    frame();
    auto other = application->open_focused(load(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx").string()));
    frame();
    application->document_manager.open_to_the_side(bomb);
    for (int i = 0; i < 6 && !other.read()->canvas.has_pages(); ++i)
        frame();
    frame();
    ::unsetenv("QUARVEL_INJECT_FAULT");
    EXPECT_TRUE(application->document_manager.is_shown(bomb) && application->document_manager.is_shown(other));
    EXPECT_TRUE(other.read()->canvas.has_pages());
    EXPECT_FALSE(bomb.read()->canvas.has_pages());
    EXPECT_EQ(bomb.read()->layout_failure, "Laying out stopped: \"bomb.docx\": there is not enough memory for it");
    // Said once, not again each frame.
    EXPECT_EQ(std::count(application->messages.errors.begin(), application->messages.errors.end(), "Laying out stopped: \"bomb.docx\": there is not enough memory for it"), 1);
}

// An edit that runs out of memory half way leaves its document as it was before it, and says
// so; the next edit of another document applies.
TEST_F(FrameLoop, AnEditThatRunsOutOfMemoryLeavesItsDocumentAsItWas)
{
    // The same file under another name, as a document of its own.
    auto bomb_record = load(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx").string());
    bomb_record.path = "/matter/bomb.docx";
    bomb_record.file_name = "bomb.docx";
    // No file holds it, so no outside change is looked for.
    bomb_record.file_stamp.reset();
    auto bomb = application->open_focused(std::move(bomb_record));
    auto other = application->open_focused(load(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx").string()));
    std::string const before = bomb.read()->plain_text();
    ::setenv("QUARVEL_INJECT_FAULT", "edit=bomb", 1);
    application->editor.queue_operation(bomb, cursor::EditOp(cursor::edit::InsertText { "pasted " }));
    application->editor.queue_operation(other, cursor::EditOp(cursor::edit::InsertText { "typed " }));
    frame();
    ::unsetenv("QUARVEL_INJECT_FAULT");
    EXPECT_EQ(bomb.read()->plain_text(), before);
    EXPECT_FALSE(bomb.read()->has_unsaved_changes());
    EXPECT_FALSE(bomb.read()->read_only);
    EXPECT_TRUE(other.read()->has_unsaved_changes());
    EXPECT_NE(other.read()->plain_text().find("typed "), std::string::npos);
    EXPECT_EQ(std::count(application->messages.errors.begin(), application->messages.errors.end(), "Editing stopped: \"bomb.docx\": there is not enough memory for it"), 1);
    // Without the fault the document takes edits again.
    application->editor.queue_operation(bomb, cursor::EditOp(cursor::edit::InsertText { "later " }));
    frame();
    EXPECT_NE(bomb.read()->plain_text().find("later "), std::string::npos);
}

// The frame's steps run from one table; the order matters where one step uses what another
// leaves.
TEST(FrameSteps, RunInAnOrderThatKeepsEachStepsInputsCurrent)
{
    auto names = app::Application::frame_step_names();
    auto at = [&](std::string_view name) {
        auto found = std::find(names.begin(), names.end(), name);
        EXPECT_NE(found, names.end()) << name;
        return found - names.begin();
    };
    struct Before {
        char const* first;
        char const* then;
        char const* why;
    };
    Before const rules[] = {
        { "start_frame", "note_focused_caret", "the frame's time first" },
        { "open_built_redlines", "focus_asking_document", "a redline built asks for the focus" },
        { "handle_keys", "apply_queued_edits", "the keys queue the edits" },
        { "apply_queued_edits", "clear_stale_find_results", "an edit makes the find results stale" },
        { "clear_stale_find_results", "draw_documents", "the find bar must not act on stale matches" },
        { "apply_queued_edits", "lay_out_documents", "the layout shows the edits and the moved caret" },
        { "lay_out_documents", "draw_documents", "pages are drawn as laid out" },
        { "draw_dialogs", "hand_over_keyboard", "a dialog opened this frame takes the next keys" },
        { "hand_over_keyboard", "schedule_next_frame", "the last steps" },
    };
    for (auto const& rule : rules)
        EXPECT_LT(at(rule.first), at(rule.then)) << rule.first << " before " << rule.then << ": " << rule.why;
    EXPECT_EQ(names.back(), std::string_view("schedule_next_frame"));
}

// The files of open documents are looked at between frames, which draw only when one changed.
TEST_F(FrameLoop, FilesOfOpenDocumentsAreLookedAtWithoutFrames)
{
    auto const start = quarvel::rendering::monotonic_now();
    EXPECT_FALSE(application->seconds_to_next_check(start)) << "nothing watched";

    TemporaryDirectory folder("quarvel-outside");
    auto const path = (folder.path() / "memo.docx").string();
    std::filesystem::copy_file(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx"), path);
    application->open_focused(load(path));
    for (int i = 0; i < 4 && !application->focused_document_laid_out(); ++i)
        frame();
    (void)sent();
    // No frame is asked for the look: it comes between frames, within its interval.
    host.focused = false;
    host.repaints.clear();
    frame();
    for (double delay : host.repaints)
        EXPECT_LT(delay, 0.5) << "a frame asked for the look at the files";
    auto const next = application->seconds_to_next_check(quarvel::rendering::monotonic_now());
    ASSERT_TRUE(next);
    EXPECT_LE(*next, 1.0);

    // Unchanged: nothing to show. Replaced by another program: read again, and a frame.
    auto later = quarvel::rendering::monotonic_now() + std::chrono::seconds(2);
    EXPECT_FALSE(application->run_timed_checks(later));
    EXPECT_TRUE(sent().empty());
    std::filesystem::copy_file(quarvel::test::shared_corpus_file("docx/pandoc/headers.docx"), path, std::filesystem::copy_options::overwrite_existing);
    EXPECT_FALSE(application->run_timed_checks(later + std::chrono::milliseconds(100))) << "looked again within the interval";
    EXPECT_TRUE(application->run_timed_checks(later + std::chrono::seconds(2)));
    auto requests = sent();
    ASSERT_EQ(requests.size(), 1u);
    auto const* open = std::get_if<document::request::Open>(&requests[0]);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->path, path);
}

// The watcher's finds wake the window, and the frame that follows takes them: nothing looks
// for them on time between frames.
TEST_F(FrameLoop, TheWatchersFindsWakeTheWindow)
{
    TemporaryDirectory folder("quarvel-library");
    quarvel::test::write_text(folder.path() / "a.docx", "x");
    application->open_folder(folder.path().string());
    frame();
    (void)sent();
    auto const now = quarvel::rendering::monotonic_now() + std::chrono::seconds(1);
    EXPECT_FALSE(application->seconds_to_next_check(now)) << "the watcher is looked at on time";
    std::function<void()> waker;
    {
        std::lock_guard lock(watcher->mutex);
        waker = watcher->waker;
        watcher->found.push_back({ (folder.path() / "b.docx").string(), std::string("bytes"), false });
    }
    ASSERT_TRUE(waker) << "the watcher has no wake-up";
    int const before = wakes;
    waker();
    EXPECT_EQ(wakes, before + 1);
    EXPECT_FALSE(application->run_timed_checks(now));
    EXPECT_FALSE(application->document_manager.library.root.pending_file((folder.path() / "b.docx").string()));
    frame();
    EXPECT_TRUE(application->document_manager.library.root.pending_file((folder.path() / "b.docx").string()));
}

// Documents given at start-up go to the loader before the window opens; the first frames
// then wait for them instead of asking again.
TEST_F(FrameLoop, DocumentsGivenAtStartUpAreAskedForBeforeTheWindow)
{
    TemporaryDirectory folder("quarvel-early");
    auto const memo = (folder.path() / "memo.docx").string();
    auto const brief = (folder.path() / "brief.docx").string();
    for (auto const& path : { memo, brief })
        std::filesystem::copy_file(quarvel::test::shared_corpus_file("docx/mammoth/single-paragraph.docx"), path);

    struct Case {
        char const* what;
        std::vector<std::string> paths;
        std::vector<std::string> asked;
    };
    std::vector<Case> const cases {
        { "documents", { memo, brief }, { memo, brief } },
        // A folder resets the loader first: everything waits for the first frame.
        { "a folder among them", { folder.path().string(), memo }, {} },
        { "a file that is not there", { memo, (folder.path() / "gone.docx").string() }, {} },
        { "an archive", { (folder.path() / "papers.zip").string() }, {} },
    };
    quarvel::test::write_text(folder.path() / "papers.zip", "x");
    for (auto const& c : cases) {
        auto [sender, receiver] = stdx::Channel<document::ServerRequest>::make();
        EXPECT_EQ(app::Application::request_early(sender, c.paths), c.asked) << c.what;
        std::vector<std::string> sent_paths;
        while (auto request = receiver.try_receive())
            sent_paths.push_back(preload_path(*request));
        EXPECT_EQ(sent_paths, c.asked) << c.what;
    }

    // Asked for early: the application files them and waits, and no frame asks again.
    auto [request_sender, request_receiver] = stdx::Channel<document::ServerRequest>::make();
    auto [answer_sender, answer_receiver] = stdx::Channel<document::ServerResponse>::make();
    auto early = app::Application::request_early(request_sender, std::vector<std::string> { memo });
    ASSERT_EQ(early.size(), 1u);
    (void)request_receiver.try_receive();
    auto startup = startup_context(std::move(request_sender), std::move(answer_receiver));
    startup.requested_early = early;
    auto started = app::Application::create(std::move(startup), { memo });
    EXPECT_FALSE(started->focused_document_laid_out());
    for (int i = 0; i < 3; ++i)
        toolkit.frame({ -1, -1 }, false, [&] { started->update(context); });
    EXPECT_FALSE(request_receiver.try_receive()) << "asked for again";
    // Its answer opens it, focused.
    (void)answer_sender.send(document::response::Loaded { std::make_unique<document::OpenDocument>(load(memo)), true });
    for (int i = 0; i < 6 && !started->focused_document_laid_out(); ++i)
        toolkit.frame({ -1, -1 }, false, [&] { started->update(context); });
    EXPECT_TRUE(started->focused_document_laid_out());
}

// A file the Open dialog read goes to the loader with the stamp of what was read, so that the
// document may be saved over it; one it could not read goes by path, for the loader to say why.
TEST_F(FrameLoop, APickedFileCarriesTheStampOfWhatWasRead)
{
    TemporaryDirectory folder("quarvel-picked");
    std::string const readable = (folder.path() / "picked.docx").string();
    quarvel::test::write_text(readable, "bytes");
    std::string const missing = (folder.path() / "missing.docx").string();
    auto picked = app::read_picked_files({ readable, missing }, app::max_open_file_size);
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[0].content, std::optional<std::string>("bytes"));
    EXPECT_EQ(picked[0].stamp, document::FileStamp::of_path(readable));
    EXPECT_TRUE(picked[0].stamp);
    EXPECT_EQ(picked[1].content, std::nullopt);
    EXPECT_EQ(picked[1].stamp, std::nullopt);
    {
        std::lock_guard lock(application->loader.pending_files->mutex);
        for (auto& file : picked)
            application->loader.pending_files->files.push_back(std::move(file));
    }
    std::vector<document::request::Preload> preloads;
    for (int i = 0; i < 2; ++i) {
        frame();
        for (auto& request : sent()) {
            if (auto* preload = std::get_if<document::request::Preload>(&request))
                preloads.push_back(std::move(*preload));
        }
    }
    ASSERT_EQ(preloads.size(), 2u);
    EXPECT_EQ(preloads[0].path, readable);
    EXPECT_EQ(preloads[0].stamp, document::FileStamp::of_path(readable));
    EXPECT_EQ(preloads[1].path, missing);
    EXPECT_EQ(preloads[1].contents, nullptr);
    EXPECT_EQ(preloads[1].stamp, std::nullopt);
}

// A long answer whose last part came with its end is followed to that end, although nothing
// else draws again: the chat asks for the frames its scroll needs, and no more.
TEST_F(FrameLoop, TheChatFollowsALongAnswerToItsEnd)
{
    auto& state = application->background.assistant;
    state.chat_entries.push_back({ assistant::ChatEntry::User { "Summarise the lease" } });
    std::string text;
    for (int line = 0; line < 20; ++line)
        text += "Clause " + std::to_string(line) + " of the answer.\n\n";
    state.streaming_text = text;
    auto settle = [&] {
        int frames = 0;
        do {
            host.repaints.clear();
            frame();
            ++frames;
        } while (std::find(host.repaints.begin(), host.repaints.end(), 0.0) != host.repaints.end() && frames < 20);
        return frames;
    };
    settle();
    // The rest of the answer and its end, taken in one frame.
    for (int line = 20; line < 200; ++line)
        text += "Clause " + std::to_string(line) + " of the answer.\n\n";
    state.streaming_text.clear();
    state.chat_entries.push_back({ assistant::ChatEntry::Assistant { text } });
    EXPECT_LT(settle(), 20) << "the chat keeps asking for frames";
    ImGuiWindow* chat = nullptr;
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        if (std::string_view(window->Name).find("/##chat_") != std::string_view::npos)
            chat = window;
    }
    ASSERT_NE(chat, nullptr);
    EXPECT_GT(chat->ScrollMax.y, 1000.0f);
    EXPECT_GE(chat->Scroll.y, chat->ScrollMax.y - 1.0f) << "the view stopped short of the answer's end";
}

// A dialog asks for the frames it needs to come on screen, without input: the first one asked,
// and the one waiting behind it once the first is answered; shown, it asks for none.
TEST_F(FrameLoop, ADialogWaitingBehindAnotherAsksForTheFramesToComeOnScreen)
{
    frame();
    application->dialogs.show_message("First", "one");
    application->dialogs.show_message("Second", "two");
    auto frames_until_shown = [&] {
        int frames = 0;
        while (!dialogs.on_screen() && frames < 10) {
            host.repaints.clear();
            frame();
            ++frames;
            if (!dialogs.on_screen()) {
                EXPECT_TRUE(!host.repaints.empty() && host.repaints.front() == 0) << "frame " << frames << " asked for no next one";
                if (host.repaints.empty())
                    break;
            }
        }
        return frames;
    };
    EXPECT_LE(frames_until_shown(), 3);
    EXPECT_EQ(dialogs.shown_title(), "First");
    host.repaints.clear();
    frame();
    EXPECT_TRUE(host.repaints.empty()) << "a dialog on screen keeps asking for frames";
    dialogs.answer(0);
    EXPECT_LE(frames_until_shown(), 3);
    EXPECT_EQ(dialogs.shown_title(), "Second");
    host.repaints.clear();
    frame();
    EXPECT_TRUE(host.repaints.empty());
}
