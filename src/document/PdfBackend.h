#pragma once

#include "document/PdfData.h"
#include "rendering/typesetting/PageLayout.h"
#include "stdx/ErrorOr.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::document {

// What opening a PDF gives: an opened document, or one that asks for a password (which keeps
// its contents).
struct PdfOpening {
    bool needs_password { false };
    // Of an opened PDF: the pages whose text came out empty (0-based), the text of every page
    // in page order, and its page data.
    std::vector<uint64_t> pages_without_text;
    std::vector<rendering::PageLayout> pages;
    PdfData data;
    // Of one that asks for a password.
    std::shared_ptr<std::string const> content;
};

// PDF reading as the loader uses it. The backend keeps every PDF it parsed under its path
// (a later open of the path replaces it), so that rendering and text never parse again. It
// is used from the loader thread only.
class PdfBackend {
public:
    virtual ~PdfBackend() = default;

    // Parses a PDF, with a password when given.
    virtual stdx::ErrorOr<PdfOpening> open(std::string const& path, std::shared_ptr<std::string const> content, std::optional<std::string> const& password) = 0;
    // The page count of a parsed PDF; nothing for a path never parsed.
    virtual std::optional<uint64_t> page_count(std::string_view path) const = 0;
    virtual stdx::ErrorOr<PdfRaster> render_page(std::string_view path, uint64_t page) = 0;
    // A page's text as paragraph records (element blocks of lines), from its own text and the
    // words an OCR engine recognised (none on this platform).
    virtual std::vector<rendering::LayoutBlock> page_text_layout(std::string_view path, uint64_t page) = 0;
    // Drops what was parsed of a path (when its last open document closes), or of every path
    // (on Reset), with the file's bytes.
    virtual void forget(std::string_view path) = 0;
    virtual void forget_all() = 0;
};

}
