#pragma once

#include "document/PdfData.h"
#include "rendering/typesetting/PageLayout.h"
#include "stdx/ErrorOr.h"

#include <chrono>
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
    // Of an opened PDF: the pages whose text came out empty (0-based), a layout for every page
    // in page order (the text of the first `data.pages_with_text`, the others' bodies empty
    // until lay_out_pages gives them), its page data, and notes for the user.
    std::vector<uint64_t> pages_without_text;
    std::vector<rendering::PageLayout> pages;
    PdfData data;
    std::vector<std::string> notes;
    // Of one that asks for a password.
    std::shared_ptr<std::string const> content;
};

// The text of pages after an open, from `first` on in page order.
struct PdfPageTexts {
    uint64_t first { 0 };
    std::vector<rendering::PageLayout> pages;
    std::vector<uint64_t> pages_without_text;
    std::vector<std::string> notes;
};

// PDF reading as the loader uses it. The backend keeps every PDF it parsed under its path
// (a later open of the path replaces it), so that rendering and text never parse again. It
// is used from the loader thread only.
class PdfBackend {
public:
    virtual ~PdfBackend() = default;

    // Parses a PDF, with a password when given, and lays out the text of its first pages:
    // at least one, no further page begun once `text_time` has passed.
    virtual stdx::ErrorOr<PdfOpening> open(std::string const& path, std::shared_ptr<std::string const> content, std::optional<std::string> const& password, std::chrono::steady_clock::duration text_time) = 0;
    // Lays out the text of the pages from `first` on: at least one, no further page begun once
    // `time` has passed. Nothing for a path never parsed or a page past the last.
    virtual std::optional<PdfPageTexts> lay_out_pages(std::string_view path, uint64_t first, std::chrono::steady_clock::duration time) = 0;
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
