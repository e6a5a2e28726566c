/*
 * Answers like a PDF backend without parsing any PDF. Content that starts with %PDF is read as
 * name=value words that set the page count, the password, a page without text and how many pages
 * open() lays out at once. open() records the result under the path; lay_out_pages and page_count
 * answer from that record until forget drops it, while render_page and page_text_layout make their
 * output from the page number alone.
 */
#include "FakePdfBackend.h"

namespace quarvel::document::test {

namespace {

// Takes the first "name=" in the content and reads up to the next space or the end: in "%PDF
// pages=3 empty=1", "pages" gives "3".
std::optional<std::string> field(std::string_view content, std::string_view name)
{
    std::string key = std::string(name) + "=";
    size_t at = content.find(key);
    if (at == std::string_view::npos)
        return std::nullopt;
    size_t start = at + key.size();
    size_t end = content.find(' ', start);
    return std::string(content.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

}

rendering::LayoutBlock text_paragraph(std::string_view text)
{
    rendering::LayoutBlock line;
    line.kind = rendering::LayoutBlockKind::Line;
    line.rect = rendering::Rect::empty();
    float x = 0;
    for (char c : text) {
        rendering::LayoutGlyph glyph;
        glyph.kind = 1;
        // Goes through uint8_t so that a byte above 127 doesn't turn negative where char is
        // signed.
        glyph.code_point = static_cast<uint8_t>(c);
        glyph.rect = { x, 0, x + 10, 20 };
        glyph.color = 0xFF000000u;
        line.rect.unite(glyph.rect);
        line.glyphs.push_back(glyph);
        x += 10;
    }
    rendering::LayoutBlock paragraph;
    paragraph.kind = rendering::LayoutBlockKind::Paragraph;
    paragraph.rect = line.rect;
    paragraph.children.push_back(std::move(line));
    return paragraph;
}

namespace {

rendering::PageLayout page_layout(uint64_t page, std::optional<uint64_t> empty)
{
    rendering::PageLayout layout;
    layout.page_rect = { 0, 0, 600, 800 };
    // An unset optional differs from every number, so without a named page all of them get text.
    if (page != empty)
        layout.body.push_back(text_paragraph("page " + std::to_string(page)));
    return layout;
}

}

stdx::ErrorOr<PdfOpening> FakePdfBackend::open(std::string const& path, std::shared_ptr<std::string const> content, std::optional<std::string> const& password, std::chrono::steady_clock::duration)
{
    ++opens;
    if (!content || !content->starts_with("%PDF"))
        return stdx::Report("failed to initialize");
    PdfOpening opening;
    if (auto wanted = field(*content, "password"); wanted && password != wanted) {
        opening.needs_password = true;
        // Hands the content back along with the request for a password. Nothing is recorded for
        // the path yet.
        opening.content = std::move(content);
        return opening;
    }
    uint64_t pages = std::stoull(field(*content, "pages").value_or("1"));
    std::optional<uint64_t> empty;
    if (auto named = field(*content, "empty"))
        empty = std::stoull(*named);
    // With "pages=5 open=2", pages 0 and 1 get their text now and 2 to 4 stay blank until
    // lay_out_pages is asked for them. std::min keeps a larger "open" within the page count.
    uint64_t const laid_out = std::min<uint64_t>(pages, std::stoull(field(*content, "open").value_or(std::to_string(pages))));
    for (uint64_t page = 0; page < pages; ++page) {
        if (page < laid_out && page == empty)
            opening.pages_without_text.push_back(page);
        opening.pages.push_back(page < laid_out ? page_layout(page, empty) : rendering::PageLayout {});
        opening.data.textured_pages.push_back(PageSlot { false, 600, 800, PageState::Wanted });
    }
    opening.data.pages_with_text = laid_out;
    m_parsed[path] = Parsed { pages, empty };
    return opening;
}

std::optional<PdfPageTexts> FakePdfBackend::lay_out_pages(std::string_view path, uint64_t first, std::chrono::steady_clock::duration)
{
    auto found = m_parsed.find(path);
    if (found == m_parsed.end() || first >= found->second.pages)
        return std::nullopt;
    PdfPageTexts texts;
    texts.first = first;
    texts.pages.push_back(page_layout(first, found->second.empty));
    if (first == found->second.empty)
        texts.pages_without_text.push_back(first);
    return texts;
}

void FakePdfBackend::forget(std::string_view path)
{
    if (auto found = m_parsed.find(path); found != m_parsed.end())
        m_parsed.erase(found);
}

std::optional<uint64_t> FakePdfBackend::page_count(std::string_view path) const
{
    auto found = m_parsed.find(path);
    if (found == m_parsed.end())
        return std::nullopt;
    return found->second.pages;
}

stdx::ErrorOr<PdfRaster> FakePdfBackend::render_page(std::string_view, uint64_t page)
{
    ++renders;
    // The width is the page number plus one, so the size tells which page it is: page 2 gives 3 by
    // 1 pixels and 12 bytes.
    return PdfRaster { static_cast<uint32_t>(page + 1), 1, std::vector<uint8_t>(4 * (page + 1), 0xFF) };
}

std::vector<rendering::LayoutBlock> FakePdfBackend::page_text_layout(std::string_view, uint64_t page)
{
    std::vector<rendering::LayoutBlock> text;
    // The word "ocr" sets this text apart from the "page" text that page_layout makes.
    text.push_back(text_paragraph("ocr " + std::to_string(page)));
    return text;
}

}
