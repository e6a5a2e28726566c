#pragma once

#include <string>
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

    std::string bytes() const;

private:
    std::vector<std::string> m_objects;
    std::vector<int> m_pages;
};

// Page resources with Helvetica as /F1.
inline constexpr char const* helvetica = "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

}
