#include "document/PageRequests.h"

namespace quarvel::document {

std::optional<PageRequest> next_page_request(OpenDocument& document)
{
    auto& slots = document.pdf_data.textured_pages;
    if (!document.is_pdf || !document.active || slots.empty() || !document.path)
        return std::nullopt;
    if (document.focused) {
        for (uint64_t page : document.pdf_data.visible_pages) {
            if (page >= slots.size())
                continue;
            auto& slot = slots[page];
            if (slot.picture || slot.state == PageState::FetchRequested)
                continue;
            slot.state = PageState::FetchRequested;
            return PageRequest { request::FetchPage { *document.path, page }, true };
        }
    }
    for (uint64_t page = 0; page < slots.size(); ++page) {
        if (slots[page].state != PageState::Wanted)
            continue;
        slots[page].state = PageState::PrefetchRequested;
        return PageRequest { request::PrefetchPage { *document.path, page }, false };
    }
    return std::nullopt;
}

void request_pages(std::span<DocumentHandle const> documents, stdx::ChannelSender<ServerRequest> const& loader)
{
    for (auto const& handle : documents) {
        std::optional<PageRequest> next;
        {
            auto document = handle.write();
            next = next_page_request(*document);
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
