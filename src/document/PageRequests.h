#pragma once

#include "document/OpenDocument.h"
#include "document/ServerProtocol.h"
#include "stdx/Channel.h"

#include <optional>
#include <span>

namespace quarvel::document {

// The page picture one PDF asks the loader for in this frame: the first visible page without a
// picture of the focused PDF (a fetch, after which the frame asks for nothing more), else the
// first page still wanted (a prefetch). The page's slot records the request.
struct PageRequest {
    ServerRequest request;
    bool ends_frame { false };
};
std::optional<PageRequest> next_page_request(OpenDocument&);

// The page requests of one frame over the open documents, each under its write lock. A request
// the loader's channel refuses ends the frame's requests.
void request_pages(std::span<DocumentHandle const>, stdx::ChannelSender<ServerRequest> const&);

}
