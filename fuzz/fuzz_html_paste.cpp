// Pastes any bytes as HTML: the paragraphs, written as a document part, must be well-formed
// XML of valid UTF-8 with no character XML cannot hold.
#include "docx/core/PartReader.h"
#include "html/HtmlReader.h"
#include "stdx/Utf8.h"
#include "xml/Reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    std::string_view input(reinterpret_cast<char const*>(data), size);
    auto paragraphs = quarvel::html::html_to_paragraphs(input);
    std::string part = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
    for (auto const& paragraph : paragraphs)
        part += quarvel::docx::write_element_to_string(paragraph);
    part += "</w:body></w:document>";
    check_well_formed(part);
    return 0;
}
