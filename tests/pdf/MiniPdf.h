#pragma once

#include <optional>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

namespace quarvel::test {

// Writes small PDF files for tests: objects as text, a correct cross-reference table.
class MiniPdf {
public:
    MiniPdf();

    // Adds an object from its text; returns its number.
    int add(std::string body);
    // Adds a stream with the dictionary entries given (without /Length).
    int add_stream(std::string const& entries, std::string const& data);
    // Adds a page whose content stream is `content`; `entries` are further page dictionary
    // entries (/MediaBox, /CropBox, /Rotate, /Resources, /Annots). Returns the page's number.
    int add_page(std::string const& entries, std::string const& content);
    // Adds a page that draws the content stream `contents` (a number add_stream gave).
    int add_page_drawing(std::string const& entries, int contents);
    // Writes the page tree's root with these kids and this count in place of the pages added.
    void set_root(std::string kids, std::string count);

    std::string bytes() const;

private:
    std::vector<std::string> m_objects;
    std::vector<int> m_pages;
    std::optional<std::pair<std::string, std::string>> m_root;
};

// A US Letter page.
inline std::string const letter = "/MediaBox [0 0 612 792] ";

// Page resources with Helvetica as /F1.
inline constexpr char const* helvetica = "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

}
