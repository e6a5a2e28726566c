#pragma once

#include "document/OpenDocument.h"
#include "document/ServerProtocol.h"
#include "stdx/Channel.h"

#include <optional>
#include <span>

namespace quarvel::document {

// Pages this many before the first shown and after the last are prefetched; farther ones wait
// until the view comes near them.
inline constexpr uint64_t prefetch_margin = 2;

// The pages near the view: the shown ones (the first page when none is shown yet) and the
// margin around them, as `first` to before `end`.
struct PageSpan {
    uint64_t first { 0 };
    uint64_t end { 0 };
};
PageSpan pages_near_view(std::span<uint64_t const> visible, uint64_t page_count);

// How the window shows a document, as its page requests need it: only a PDF its pane shows
// asks, and the focused one first for the pages in view.
struct PageView {
    bool shown { false };
    bool focused { false };
};

// The page picture one PDF asks the loader for in this frame: the first visible page without a
// picture of the focused PDF (a fetch, after which the frame asks for nothing more), else the
// first page near the view still wanted (a prefetch). The page's slot records the request.
struct PageRequest {
    ServerRequest request;
    bool ends_frame { false };
};
std::optional<PageRequest> next_page_request(OpenDocument&, PageView);

struct ViewedDocument {
    DocumentHandle document;
    PageView view;
};
// The page requests of one frame over the open documents, each under its write lock. A request
// the loader's channel refuses ends the frame's requests.
void request_pages(std::span<ViewedDocument const>, stdx::ChannelSender<ServerRequest> const&);

}
