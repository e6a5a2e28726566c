/*
 * Picks, frame by frame, which PDF page pictures to ask the loader for. request_pages walks the
 * documents in the order given and takes at most one request from each; next_page_request chooses
 * it, using pages_near_view for the prefetch range. The slot states outlast the frame, so later
 * calls move on to further pages.
 */
#include "document/PageRequests.h"

#include <algorithm>

namespace quarvel::document {

PageSpan pages_near_view(std::span<uint64_t const> visible, uint64_t page_count)
{
    uint64_t first = 0;
    uint64_t last = 0;
    bool any = false;
    for (uint64_t page : visible) {
        if (page >= page_count)
            continue;
        first = any ? std::min(first, page) : page;
        last = any ? std::max(last, page) : page;
        any = true;
    }
    first = first > prefetch_margin ? first - prefetch_margin : 0;
    // With pages 4 and 5 visible out of 7, first is 2 and last is min(5 + 3, 7) = 7; with none
    // visible, the span starts at page 0 and ends before page 3.
    last = std::min(last + prefetch_margin + 1, page_count);
    return PageSpan { std::min(first, last), last };
}

std::optional<PageRequest> next_page_request(OpenDocument& document, PageView view)
{
    auto& slots = document.pdf_data.textured_pages;
    if (!document.is_pdf || !view.shown || slots.empty() || !document.path)
        return std::nullopt;
    if (view.focused) {
        for (uint64_t page : document.pdf_data.visible_pages) {
            if (page >= slots.size())
                continue;
            auto& slot = slots[page];
            // A slot in PrefetchRequested passes this test, so a page that comes into view before
            // its prefetch brought a picture is still fetched.
            if (slot.has_picture || slot.state == PageState::FetchRequested)
                continue;
            slot.state = PageState::FetchRequested;
            return PageRequest { request::FetchPage { *document.path, page }, true };
        }
    }
    auto const near = pages_near_view(document.pdf_data.visible_pages, slots.size());
    for (uint64_t page = near.first; page < near.end; ++page) {
        // A page of the focused PDF whose texture went is asked for again as it comes near.
        auto const state = slots[page].state;
        bool const wanted = state == PageState::Wanted || (view.focused && state == PageState::Idle);
        if (!wanted || slots[page].has_picture)
            continue;
        slots[page].state = PageState::PrefetchRequested;
        return PageRequest { request::PrefetchPage { *document.path, page }, false };
    }
    return std::nullopt;
}

void request_pages(std::span<ViewedDocument const> documents, stdx::ChannelSender<ServerRequest> const& loader)
{
    for (auto const& [handle, view] : documents) {
        std::optional<PageRequest> next;
        {
            // The write lock covers the slot's state change and is released before the send.
            auto document = handle.write();
            next = next_page_request(*document, view);
        }
        if (!next)
            continue;
        if (loader.send(std::move(next->request)))
            return;
        if (next->ends_frame)
            return;
    }
}

}
