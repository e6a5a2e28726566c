#pragma once

#include "document/ArchiveEntry.h"
#include "document/Library.h"
#include "document/OpenDocument.h"
#include "document/PdfData.h"
#include "rendering/typesetting/PageLayout.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quarvel::document {

using FileContent = std::shared_ptr<std::string const>;

// The requests of the interface to the loader thread.
namespace request {
struct Reset { };
// Reads a file's whole content in the loader's thread, for a file the sender reads its own
// way (a recovery copy, checked as it is read).
using ContentReader = std::function<stdx::ErrorOr<std::string>()>;
struct Open {
    std::string path;
    // The whole file, when the sender holds it already.
    FileContent contents;
    // Comes back unchanged in the answer (the document is to be shown).
    bool flag { false };
    // Without contents: reads them, in place of reading the file at the path.
    ContentReader read;
};
struct Preload {
    std::string path;
    FileContent contents;
    bool flag { false };
    // Of contents read from the file at the path: the stamp of what was read.
    std::optional<FileStamp> stamp;
    // Of a .zip library's entry: inflated by the loader, when no contents are given.
    std::optional<ArchiveEntry> entry;
};
// A file of the library, to be described for its row (its kind, a lock, or why it does not
// open) without keeping its record, which is loaded when the user opens it.
struct Describe {
    std::string path;
    FileContent contents;
    std::optional<ArchiveEntry> entry;
};
struct FetchPage {
    std::string path;
    uint64_t page { 0 };
};
struct PrefetchPage {
    std::string path;
    uint64_t page { 0 };
};
struct Unlock {
    DocumentHandle document;
};
// The last open document of a PDF closed: what was parsed of it goes.
struct ForgetPdf {
    std::string path;
};
}
using ServerRequest = std::variant<request::Reset, request::Open, request::Preload, request::Describe, request::FetchPage, request::PrefetchPage, request::Unlock, request::ForgetPdf>;

// The answers of the loader thread.
namespace response {
struct ResetDone { };
struct Loaded {
    std::unique_ptr<OpenDocument> document;
    bool flag { false };
};
struct Unlocked {
    DocumentHandle document;
};
struct PageRendered {
    std::string path;
    uint64_t page { 0 };
    PdfRaster raster;
};
// The text of pages an open left for later, in page order from `first`: each page's layout,
// and those of them without any (their text is recognised, or taken from the cache, later).
struct PdfPageText {
    std::string path;
    uint64_t serial { 0 };
    uint64_t first { 0 };
    std::vector<rendering::PageLayout> pages;
    std::vector<uint64_t> pages_without_text;
};
// Something the user should know of a file that opened: part of its text was cut, say.
struct LoadNote {
    std::string path;
    std::string note;
};
struct OcrText {
    std::string path;
    uint64_t page { 0 };
    std::vector<rendering::LayoutBlock> text;
};
// What a library file is, as its row shows it before the file is opened.
struct Described {
    std::string path;
    LibraryDocumentKind kind;
};
// A file that could not be opened, and why; the library shows it beside the file's entry.
struct LoadFailed {
    std::string path;
    std::string reason;
    bool flag { false };
};
}
using ServerResponse = std::variant<response::ResetDone, response::Loaded, response::Described, response::Unlocked, response::PageRendered, response::OcrText, response::LoadFailed, response::PdfPageText, response::LoadNote>;

}
