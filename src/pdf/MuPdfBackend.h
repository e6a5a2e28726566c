#pragma once

#include "document/PdfBackend.h"
#include "pdf/Ocr.h"

// The loader's PDF reading on this module: one `Ocr` registry per loader thread.
namespace quarvel::pdf {

class MuPdfBackend final : public document::PdfBackend {
public:
    stdx::ErrorOr<document::PdfOpening> open(std::string const& path, std::shared_ptr<std::string const> content, std::optional<std::string> const& password, std::chrono::steady_clock::duration text_time) override;
    std::optional<document::PdfPageTexts> lay_out_pages(std::string_view path, uint64_t first, std::chrono::steady_clock::duration time) override;
    std::optional<uint64_t> page_count(std::string_view path) const override;
    stdx::ErrorOr<document::PdfRaster> render_page(std::string_view path, uint64_t page) override;
    std::vector<rendering::LayoutBlock> page_text_layout(std::string_view path, uint64_t page) override;

    // Drops the parsed document of a path (its last open document closed, or the folder was
    // reset); false when none was kept.
    void forget(std::string_view path) override { m_ocr.evict(std::string(path)); }
    void forget_all() override { m_ocr.evict_all(); }
    Ocr const& registry() const { return m_ocr; }

private:
    Ocr m_ocr { Ocr::create() };
};

}
