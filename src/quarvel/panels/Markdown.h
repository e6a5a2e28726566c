#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::app {

// Inline styles of a span, combined as bits.
enum MarkdownStyle : uint8_t {
    Plain = 0,
    Strong = 1,
    Emphasis = 2,
    Code = 4,
    Strike = 8,
    // The alt text of an image, shown in its place; the image itself is never fetched.
    ImageText = 16,
};

struct MarkdownSpan {
    std::string text;
    uint8_t style { MarkdownStyle::Plain };
    // Index into MarkdownDocument::links.
    std::optional<uint32_t> link;
    bool operator==(MarkdownSpan const&) const = default;
};

using MarkdownLine = std::vector<MarkdownSpan>;

struct MarkdownBlock {
    enum class Kind : uint8_t {
        Paragraph,
        Heading,
        // Verbatim lines, one span.
        CodeBlock,
        Rule,
        Table,
    };
    Kind kind { Kind::Paragraph };
    // Heading level, 1 to 6.
    unsigned level { 0 };
    // Nesting of lists and quotes.
    unsigned indent { 0 };
    // The list item's marker ("•", "2.", "☐"), on its first block only.
    std::string marker;
    bool quoted { false };
    MarkdownLine spans;
    // Tables: rows of cells; the first `header_rows` rows are the head.
    std::vector<std::vector<MarkdownLine>> rows;
    size_t header_rows { 0 };
};

// An assistant answer parsed once into blocks of styled spans. Raw HTML stays text; images
// become their alt text; links keep their address for the viewer, which opens only web ones.
struct MarkdownDocument {
    std::vector<MarkdownBlock> blocks;
    std::vector<std::string> links;

    static MarkdownDocument parse(std::string_view);
    // One line per block and span, for tests.
    std::string dump() const;
};

// Whether a link may be opened: an http or https address without blanks or control
// characters. Everything else (file:, javascript:, mailto:, relative paths) is only shown.
bool is_web_link(std::string_view);

}
