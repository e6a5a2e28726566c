#pragma once

#include <cstdint>

namespace quarvel::document {

enum class LibraryDocumentState : uint8_t {
    // A PDF with pages waiting for text recognition.
    Recognizing,
    ReadOnly,
    Editable,
};

// What the library shows of a document beside its name.
struct LibraryDocumentKind {
    LibraryDocumentState state { LibraryDocumentState::Editable };
    // The document waits for its password.
    bool locked { false };

    bool operator==(LibraryDocumentKind const&) const = default;
};

}
