// Pastes any bytes as HTML: the paragraphs, written as a document part, must be well-formed
// XML of valid UTF-8 with no character XML cannot hold, and the same whether the HTML is read
// in one pass or through the parser's tree; copied as HTML and pasted again, they must come
// back as they were.
#include "docx/core/PartReader.h"
#include "html/HtmlCopy.h"
#include "html/HtmlReader.h"
#include "html/ParagraphRecords.h"
#include "stdx/Utf8.h"
#include "xml/Reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

namespace {

void check_well_formed(std::string const& xml)
{
    if (!quarvel::stdx::is_valid_utf8(xml))
        abort();
    for (char c : xml) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')
            abort();
    }
    quarvel::xml::Reader reader(xml);
    while (true) {
        auto event = reader.next();
        if (event.kind == quarvel::xml::EventKind::Error)
            abort();
        if (event.kind == quarvel::xml::EventKind::EndOfInput)
            break;
    }
    if (reader.depth() != 0)
        abort();
}

// The same texts, tabs and breaks, the texts bold, italic and underlined alike.
bool same_content(std::vector<quarvel::html::CopiedPiece> const& a, std::vector<quarvel::html::CopiedPiece> const& b)
{
    using Kind = quarvel::html::PastedPiece::Kind;
    auto flatten = [](std::vector<quarvel::html::CopiedPiece> const& pieces) {
        std::string out;
        for (auto const& piece : pieces) {
            char flags = static_cast<char>('0' + (piece.format.bold ? 1 : 0) + (piece.format.italic ? 2 : 0) + (piece.format.underline || piece.format.double_underline ? 4 : 0));
            if (piece.kind == Kind::Break) {
                out += "\x01";
                continue;
            }
            std::string_view text = piece.kind == Kind::Tab ? std::string_view("\t") : std::string_view(piece.text);
            for (char c : text) {
                out += flags;
                out += c;
            }
        }
        return out;
    };
    return flatten(a) == flatten(b);
}

}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view input(reinterpret_cast<char const*>(data), size);
    auto paragraphs = quarvel::html::html_to_paragraphs(input);
    auto as_part = [](std::span<quarvel::docx::Element const> paragraphs) {
        std::string part = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
        for (auto const& paragraph : paragraphs)
            part += quarvel::docx::write_element_to_string(paragraph);
        return part + "</w:body></w:document>";
    };
    std::string part = as_part(paragraphs);
    check_well_formed(part);
    auto parsed = quarvel::html::read_html_paragraphs(input, quarvel::html::HtmlParse::Full);
    if (parsed && as_part(*parsed) != part)
        abort();

    auto copied = quarvel::html::copy_paragraphs(paragraphs);
    auto again = quarvel::html::html_to_paragraphs(copied.fragment);
    auto before = quarvel::html::read_copied_paragraphs(paragraphs);
    auto after = quarvel::html::read_copied_paragraphs(again);
    if (before.empty())
        before.emplace_back();
    if (before.size() != after.size())
        abort();
    for (size_t index = 0; index < before.size(); ++index) {
        if (!same_content(before[index], after[index]))
            abort();
    }
    return 0;
}
