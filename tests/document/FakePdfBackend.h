#pragma once

#include "document/PdfBackend.h"

#include <map>
#include <string>

namespace quarvel::document::test {

// A PDF reader for the loader's tests. Content "%PDF pages=6 empty=5 password=secret" is a PDF
// of six pages whose page 5 has no text, opened only with the password "secret"; anything not
// starting with "%PDF" fails to open. "open=2" lays out two pages at the open and leaves the
// others for lay_out_pages, one page a call.
class FakePdfBackend final : public PdfBackend {
public:
    stdx::ErrorOr<PdfOpening> open(std::string const& path, std::shared_ptr<std::string const> content, std::optional<std::string> const& password, std::chrono::steady_clock::duration text_time) override;
    std::optional<PdfPageTexts> lay_out_pages(std::string_view path, uint64_t first, std::chrono::steady_clock::duration time) override;
    std::optional<uint64_t> page_count(std::string_view path) const override;
    stdx::ErrorOr<PdfRaster> render_page(std::string_view path, uint64_t page) override;
    std::vector<rendering::LayoutBlock> page_text_layout(std::string_view path, uint64_t page) override;
    void forget(std::string_view path) override;
    void forget_all() override { m_parsed.clear(); }

    size_t renders { 0 };
    size_t opens { 0 };

private:
    // The page count and the empty page of each parsed path.
    struct Parsed {
        uint64_t pages { 0 };
        std::optional<uint64_t> empty;
    };
    std::map<std::string, Parsed, std::less<>> m_parsed;
};

// A page's text: one paragraph of one line holding `text`, glyphs 10 units wide.
rendering::LayoutBlock text_paragraph(std::string_view text);

}
