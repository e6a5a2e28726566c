#pragma once

#include "cursor/Cursor.h"
#include "docx/core/PartReader.h"
#include "docx/parts/Docx.h"
#include "docx/core/Namespaces.h"
#include "docx/parts/NewDocument.h"
#include "docx/elements/run/RPr.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace quarvel::cursor {

// Cursors as text in test messages.
inline void PrintTo(Cursor const& cursor, std::ostream* out)
{
    static char const* const kinds[] = { "Body", "Header", "Footer", "Footnote", "Endnote", "Comment" };
    *out << kinds[static_cast<int>(cursor.container.kind)];
    if (cursor.container.is_header_or_footer()) {
        if (cursor.container.header_footer.by == HeaderFooterRef::By::Id)
            *out << "(" << cursor.container.header_footer.id << ")";
        else
            *out << "(page " << cursor.container.header_footer.page << ")";
    } else if (cursor.container.kind != StoryKind::Body) {
        *out << "(" << cursor.container.id << ")";
    }
    *out << " section " << cursor.section_i << " path ";
    for (size_t level = 0; level < max_path_depth; ++level) {
        if (level > cursor.path.depth && cursor.path.offsets[level] == 0)
            continue;
        *out << (level > 0 ? "." : "") << cursor.path.offsets[level] << (level > cursor.path.depth ? "!" : "");
    }
    *out << " char " << cursor.char_i << (cursor.is_after_character ? " after" : "");
    if (cursor.border)
        *out << " border " << static_cast<int>(*cursor.border);
}

}

namespace quarvel::cursor::test {

inline std::string const namespaces = std::string("xmlns:w=\"") + std::string(docx::namespaces::wordprocessingml) + "\" xmlns:r=\""
    + std::string(docx::namespaces::relationships) + "\"";

// A new package whose body is the given XML.
inline docx::Docx make_document(std::string_view body)
{
    docx::Docx document = docx::new_package();
    docx::ReadContext context;
    auto root = docx::read_part_element("<w:document " + namespaces + "><w:body>" + std::string(body) + "</w:body></w:document>", context);
    EXPECT_TRUE(root && root->is(docx::Kind::Document));
    EXPECT_TRUE(context.diagnostics.empty());
    auto relationships = std::move(document.document.relationships);
    document.document = std::move(*root->as<docx::Document>());
    document.document.relationships = std::move(relationships);
    return document;
}

// A part root (w:hdr, w:footnotes, ...) read from XML.
inline docx::Element read_root(std::string_view xml)
{
    docx::ReadContext context;
    auto root = docx::read_part_element(xml, context);
    EXPECT_TRUE(root.has_value());
    return std::move(*root);
}

// Adds a header or footer part under a relationship id.
inline void add_header_footer(docx::Docx& document, std::string const& id, bool header, std::string_view content)
{
    std::string name = header ? "w:hdr" : "w:ftr";
    document.document.relationships.relationships.push_back(docx::Relationship::make(id, id + ".xml",
        header ? docx::RelationshipType::Known::Header : docx::RelationshipType::Known::Footer));
    document.document.relationships.parts.emplace(id, read_root("<" + name + " " + namespaces + ">" + std::string(content) + "</" + name + ">"));
}

inline void set_notes(docx::Docx& document, std::string_view footnotes, std::string_view endnotes = {})
{
    document.footnotes = std::move(*read_root("<w:footnotes " + namespaces + ">" + std::string(footnotes) + "</w:footnotes>").as<docx::Footnotes>());
    document.endnotes = std::move(*read_root("<w:endnotes " + namespaces + ">" + std::string(endnotes) + "</w:endnotes>").as<docx::Endnotes>());
}

inline void set_comments(docx::Docx& document, std::string_view comments)
{
    document.comments = std::move(*read_root("<w:comments " + namespaces + ">" + std::string(comments) + "</w:comments>").as<docx::Comments>());
}

// A body cursor at a path with a character offset.
inline Cursor body_at(std::initializer_list<uint32_t> path, uint64_t char_i = 0, bool after = false)
{
    Cursor cursor;
    size_t level = 0;
    for (uint32_t index : path)
        cursor.path.offsets[level++] = index;
    cursor.path.depth = static_cast<uint8_t>(path.size() - 1);
    cursor.char_i = char_i;
    cursor.is_after_character = after;
    return cursor;
}

// Run properties holding w:b.
inline docx::RPr bold()
{
    return docx::parse_fixed<docx::RPr>("<w:rPr><w:b/></w:rPr>");
}

// A corpus document opened, by its path below the corpus's docx folder; nothing (with a
// failure) when it does not open.
inline std::optional<docx::Docx> open_corpus_document(std::string_view relative)
{
    auto bytes = quarvel::test::read_file(quarvel::test::shared_corpus_file(std::filesystem::path("docx") / relative));
    EXPECT_FALSE(bytes.empty()) << relative;
    auto opened = docx::Docx::open(bytes);
    if (opened.is_error()) {
        ADD_FAILURE() << relative << ": " << opened.error().chain();
        return std::nullopt;
    }
    return opened.release_value();
}

// A corpus document whose body (its section properties aside) is there `copies` times.
inline std::optional<docx::Docx> repeated_corpus_document(std::string_view file, size_t copies)
{
    auto document = open_corpus_document(file);
    if (!document)
        return std::nullopt;
    auto& body = document->document.body.children;
    size_t const blocks = body.size();
    for (size_t copy = 1; copy < copies; ++copy) {
        for (size_t k = 0; k < blocks; ++k) {
            // The section properties stay last.
            if (body[k].is(docx::Kind::SectPr))
                continue;
            body.insert(body.end() - (body.back().is(docx::Kind::SectPr) ? 1 : 0), body[k].clone());
        }
    }
    return document;
}

// The name of a corpus test case: its document's path, every other character an underscore.
inline std::string corpus_case_name(::testing::TestParamInfo<char const*> const& info)
{
    return quarvel::test::as_test_name(info.param);
}

inline std::string xml_of(docx::Element const& element)
{
    return docx::write_element_to_string(element);
}

// The children of a paragraph of the body, written out.
inline std::string paragraph_xml(docx::Docx const& document, size_t index)
{
    return xml_of(document.document.body.children.at(index));
}

}
