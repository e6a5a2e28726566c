/*
 * Checks which page pictures are asked of the server as frames go by. Each request_pages call
 * stands for one frame: it reads the view flags and visible pages, sends requests into a channel
 * and marks the page slots it asked for, and drain then empties the channel so that the next frame
 * is seen alone. Since the marks stay in the documents, the order of calls within a test matters.
 */
#include "document/PageRequests.h"

#include <gtest/gtest.h>

namespace quarvel::document {

namespace {

DocumentHandle pdf_of(std::string path, size_t pages)
{
    OpenedPdf pdf;
    pdf.path = std::move(path);
    pdf.data = PdfData::empty();
    // Gives the PDF its page count without any content; no page is visible yet.
    pdf.data->textured_pages.resize(pages);
    return DocumentHandle::make(OpenDocument::from_pdf(std::move(pdf)));
}

// Takes what is queued without waiting. Requests of other kinds are discarded, so an empty result
// means that no page was asked for.
std::vector<std::pair<std::string, int>> drain(stdx::ChannelReceiver<ServerRequest>& receiver)
{
    std::vector<std::pair<std::string, int>> taken;
    while (auto request = receiver.try_receive()) {
        if (auto* fetch = std::get_if<request::FetchPage>(&*request))
            taken.push_back({ "fetch " + fetch->path, fetch->page });
        else if (auto* prefetch = std::get_if<request::PrefetchPage>(&*request))
            taken.push_back({ "prefetch " + prefetch->path, prefetch->page });
    }
    return taken;
}

}

TEST(PageRequests, PagesArePrefetchedOneAFrameAndAVisiblePageGoesFirst)
{
    auto channel = stdx::Channel<ServerRequest>::make();
    auto a = pdf_of("/a.pdf", 3);
    auto b = pdf_of("/b.pdf", 2);
    // The second flag is the focus; a document whose first flag is false asks for nothing.
    std::vector<ViewedDocument> documents { { a, { true, false } }, { b, { true, false } } };

    request_pages(documents, channel.first);
    // With nothing visible the window is pages 0 to 2, and each document asks for its first page
    // that was not yet requested.
    EXPECT_EQ(drain(channel.second), (std::vector<std::pair<std::string, int>> { { "prefetch /a.pdf", 0 }, { "prefetch /b.pdf", 0 } }));
    EXPECT_EQ(a.read()->pdf_data.textured_pages[0].state, PageState::PrefetchRequested);

    // The focused PDF shows page 2, which has no picture: it is fetched, and nothing else asked.
    documents[0].view.focused = true;
    a.write()->pdf_data.visible_pages = { 2 };
    request_pages(documents, channel.first);
    // The visible page takes the whole frame: even the other document's prefetch waits.
    EXPECT_EQ(drain(channel.second), (std::vector<std::pair<std::string, int>> { { "fetch /a.pdf", 2 } }));

    // Asked once: the next frame prefetches again.
    request_pages(documents, channel.first);
    // Pages 0 and 2 of the first PDF are already asked for, which leaves page 1. After this frame
    // both PDFs have asked for all their pages.
    EXPECT_EQ(drain(channel.second), (std::vector<std::pair<std::string, int>> { { "prefetch /a.pdf", 1 }, { "prefetch /b.pdf", 1 } }));
    request_pages(documents, channel.first);
    EXPECT_TRUE(drain(channel.second).empty());
}

TEST(PageRequests, OnlyPagesNearTheViewArePrefetched)
{
    auto channel = stdx::Channel<ServerRequest>::make();
    auto a = pdf_of("/a.pdf", 50);
    a.write()->pdf_data.visible_pages = { 20, 21 };
    std::vector<ViewedDocument> documents { { a, { true, false } } };
    std::vector<int> prefetched;
    // More frames than the window has pages: 20 and 21 with two pages either side make six, so the
    // last four frames must send nothing.
    for (int frame = 0; frame < 10; ++frame) {
        request_pages(documents, channel.first);
        for (auto const& [what, page] : drain(channel.second))
            prefetched.push_back(page);
    }
    EXPECT_EQ(prefetched, (std::vector<int> { 18, 19, 20, 21, 22, 23 }));

    // A page of the focused PDF whose texture went is asked for again once it comes near.
    {
        auto document = a.write();
        documents[0].view.focused = true;
        // Every slot becomes idle with a picture, so that page 40, changed next, is the one page
        // left to ask for.
        for (auto& slot : document->pdf_data.textured_pages) {
            slot.state = PageState::Idle;
            slot.has_picture = true;
        }
        document->pdf_data.textured_pages[40].has_picture = false;
        // Page 37 reaches as far as 39, one short of the lost page. From 38 the window ends at 40
        // and takes it in.
        document->pdf_data.visible_pages = { 37 };
    }
    request_pages(documents, channel.first);
    EXPECT_TRUE(drain(channel.second).empty());
    a.write()->pdf_data.visible_pages = { 38 };
    request_pages(documents, channel.first);
    EXPECT_EQ(drain(channel.second), (std::vector<std::pair<std::string, int>> { { "prefetch /a.pdf", 40 } }));
}

TEST(PageRequests, PagesNearTheView)
{
    struct Case {
        std::vector<uint64_t> visible;
        uint64_t count;
        uint64_t first;
        uint64_t end;
    };
    // The window runs from two before the lowest visible page to an end, not included, three past
    // the highest, cut to the document: 10 and 12 give 8 to 15, and 49 of 50 gives 47 to 50. Page
    // 70 of 50 does not exist and counts as nothing visible, which gives the first three pages.
    Case const cases[] = {
        { {}, 50, 0, 3 },
        { { 0 }, 50, 0, 3 },
        { { 10, 12 }, 50, 8, 15 },
        { { 49 }, 50, 47, 50 },
        { { 70 }, 50, 0, 3 },
        { {}, 0, 0, 0 },
    };
    for (auto const& entry : cases) {
        auto near = pages_near_view(entry.visible, entry.count);
        EXPECT_EQ(near.first, entry.first) << entry.visible.size() << " of " << entry.count;
        EXPECT_EQ(near.end, entry.end) << entry.visible.size() << " of " << entry.count;
    }
}

TEST(PageRequests, InactiveDocumentsAskForNothing)
{
    auto channel = stdx::Channel<ServerRequest>::make();
    auto a = pdf_of("/a.pdf", 3);
    auto docx = DocumentHandle::make(OpenDocument::blank());
    // The PDF has the focus but is inactive, and the active document has no PDF pages; neither may
    // send a request.
    std::vector<ViewedDocument> documents { { a, { false, true } }, { docx, { true, true } } };
    request_pages(documents, channel.first);
    EXPECT_TRUE(drain(channel.second).empty());
    // The slot is still Wanted, so the page can be asked for once its document becomes active.
    EXPECT_EQ(a.read()->pdf_data.textured_pages[0].state, PageState::Wanted);
}

}
