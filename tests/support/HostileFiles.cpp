#include "support/HostileFiles.h"

#include "docx/parts/ArchiveWriter.h"

#include <cstdio>
#include <fstream>
#include <utility>
#include <vector>

namespace quarvel::test {

namespace {

constexpr char const* declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
constexpr char const* namespaces = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                                   "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

std::string package_of(std::vector<std::pair<std::string, std::string>> entries)
{
    auto writer = docx::ArchiveWriter::create();
    if (writer.is_error())
        return {};
    for (auto& [name, bytes] : entries)
        (void)writer->add(name, std::move(bytes));
    auto bytes = writer->finish();
    return bytes.is_error() ? std::string() : bytes.release_value();
}

std::string content_types(bool header)
{
    std::string types = std::string(declaration)
        + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>";
    if (header)
        types += "<Override PartName=\"/word/header1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>";
    return types + "</Types>";
}

std::string package_relationships()
{
    return std::string(declaration)
        + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
          "</Relationships>";
}

std::string paragraph(std::string_view text)
{
    return "<w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>";
}

}

std::string shared_header_package(size_t sections, size_t header_paragraphs, PageSizes sizes)
{
    auto section = [&](size_t index) {
        size_t const width = sizes == PageSizes::Shared ? 12240 : 12240 + 10 * index;
        return "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/><w:pgSz w:w=\"" + std::to_string(width) + "\" w:h=\"15840\"/>"
                                                                                                                              "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>";
    };
    std::string body;
    for (size_t i = 1; i < sections; ++i)
        body += "<w:p><w:pPr>" + section(i) + "</w:pPr><w:r><w:t>Section " + std::to_string(i) + "</w:t></w:r></w:p>";
    body += paragraph("Section " + std::to_string(sections)) + section(sections);
    std::string header = std::string(declaration) + "<w:hdr " + namespaces + ">";
    for (size_t i = 0; i < header_paragraphs; ++i)
        header += paragraph("Header line of the shared header");
    header += "</w:hdr>";
    return package_of({
        { "[Content_Types].xml", content_types(true) },
        { "_rels/.rels", package_relationships() },
        { "word/document.xml", std::string(declaration) + "<w:document " + namespaces + "><w:body>" + body + "</w:body></w:document>" },
        { "word/_rels/document.xml.rels", std::string(declaration) + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                                                       "<Relationship Id=\"rIdHeader\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/header\" Target=\"header1.xml\"/>"
                                                                       "</Relationships>" },
        { "word/header1.xml", std::move(header) },
    });
}

std::string small_package(std::string_view text)
{
    return package_of({
        { "[Content_Types].xml", content_types(false) },
        { "_rels/.rels", package_relationships() },
        { "word/document.xml", std::string(declaration) + "<w:document " + namespaces + "><w:body>" + paragraph(text) + "</w:body></w:document>" },
    });
}

void write_small_packages(std::filesystem::path const& folder, size_t count)
{
    std::filesystem::create_directories(folder);
    for (size_t i = 1; i <= count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "contract-%05zu.docx", i);
        std::ofstream(folder / name, std::ios::binary) << small_package("Contract number " + std::to_string(i) + " between the parties.");
    }
}

}
