#pragma once

#include "document/OpenDocument.h"

#include <span>
#include <vector>

namespace quarvel::app {

// Follows the open documents from frame to frame: once every document that closed is freed
// (no worker holds it any more), the memory that lies free goes back to the system.
class ClosedDocuments {
public:
    // Once a frame with the documents open now; true when memory was given back.
    bool follow(std::span<document::DocumentHandle const> open);
    // Closed documents that something still holds.
    bool waiting() const { return !m_closing.empty(); }

private:
    std::vector<document::WeakDocumentHandle> m_last;
    std::vector<document::WeakDocumentHandle> m_closing;
    bool m_freed { false };
};

}
