#pragma once

#include "docx/parts/ArchiveWriter.h"
#include "docx/parts/Docx.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quarvel::docx::test {

inline constexpr char const* declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
inline constexpr char const* w_namespace = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

inline std::string content_types_xml()
{
    return std::string(declaration)
        + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
          "</Types>";
}

inline std::string package_relationships_xml()
{
    return std::string(declaration)
        + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
          "</Relationships>";
}

inline std::string document_xml(std::string const& body)
{
    return std::string(declaration) + "<w:document " + w_namespace
        + " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>" + body + "</w:body></w:document>";
}

inline std::string relationships_xml(std::string const& relationships)
{
    return std::string(declaration) + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + relationships + "</Relationships>";
}

inline std::string relationship(char const* id, char const* type, std::string const& target)
{
    return std::string("<Relationship Id=\"") + id + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type
        + "\" Target=\"" + target + "\"/>";
}

// A package of the given entries (name, bytes), in order.
inline std::string make_package(std::vector<std::pair<std::string, std::string>> const& entries)
{
    auto writer = ArchiveWriter::create();
    for (auto const& [name, bytes] : entries)
        (void)writer->add(name, bytes);
    return writer->finish().release_value();
}

// The smallest package: content types, package relationships and a document with `body`.
inline std::vector<std::pair<std::string, std::string>> minimal_entries(std::string const& body = "<w:p/>")
{
    return {
        { "[Content_Types].xml", content_types_xml() },
        { "_rels/.rels", package_relationships_xml() },
        { "word/document.xml", document_xml(body) },
    };
}

// The bytes of the package's entry `name`, or "<missing>".
inline std::string entry_bytes(std::string const& package, std::string const& name)
{
    auto archive = Archive::open(std::make_shared<std::string const>(package));
    auto bytes = archive->read(name);
    return bytes.is_error() ? std::string("<missing>") : bytes.release_value();
}

inline std::shared_ptr<std::string const> shared_bytes(std::string bytes)
{
    return std::make_shared<std::string const>(std::move(bytes));
}

// The archive of `bytes`; a failure to open it fails the test.
inline Archive open_archive(std::string bytes, Archive::Limits limits = Archive::Limits())
{
    auto archive = Archive::open(shared_bytes(std::move(bytes)), limits);
    EXPECT_FALSE(archive.is_error()) << archive.error().chain();
    return archive.release_value();
}

}
