/*
 * Checks how sections are found in a document body, which header and footer references apply to
 * each one, and which type of reference a page takes. Most tests build a document by parsing a
 * short body string into a fresh package. Those that resolve references then also need the small
 * set of header and footer parts, because an id counts only when it names a part of the matching
 * kind. The page-type rule is tested alone, from a table of plain values.
 */
#include "docx/core/PartReader.h"
#include "docx/parts/NewDocument.h"
#include "docx/parts/Sections.h"

#include <gtest/gtest.h>

using namespace quarvel::docx;

namespace {

// Only the body is replaced; everything else stays as the new package has it. The text goes inside
// w:body as it stands, so it must be well-formed and use no prefixes but w and r.
Docx with_body(std::string const& body)
{
    Docx docx = new_package();
    ReadContext context;
    auto root = read_part_element("<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                                  "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>"
            + body + "</w:body></w:document>",
        context);
    docx.document.body = std::move(root->as<Document>()->body);
    return docx;
}

// Header parts h1..h3 and footer part f1, as the package's relationships would hold them.
Docx with_parts(Docx docx)
{
    ReadContext context;
    // The root element name decides whether the part is a header or a footer. The id plays no role
    // in that, which lets a test point a footer reference at h2.
    auto add = [&](char const* id, char const* name) {
        auto part = read_part_element(std::string("<") + name + " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:p/></" + name + ">", context);
        docx.document.relationships.parts.emplace(id, std::move(*part));
    };
    add("h1", "w:hdr");
    add("h2", "w:hdr");
    add("h3", "w:hdr");
    add("f1", "w:ftr");
    return docx;
}

}

TEST(Sections, TopLevelBreaksOnly)
{
    // The w:sectPr inside the table cell must not count: the first paragraph ends one section and
    // the body's own properties end the other, giving 2.
    auto docx = with_body("<w:p><w:pPr><w:sectPr/></w:pPr></w:p><w:tbl><w:tr><w:tc><w:p><w:pPr><w:sectPr/></w:pPr></w:p></w:tc></w:tr></w:tbl><w:p/>");
    EXPECT_EQ(document_sections(docx).size(), 2u);
    EXPECT_TRUE(ends_section(docx.document.body.children[0]));
    EXPECT_FALSE(ends_section(docx.document.body.children[1]));
    // Addresses are compared, so a copy with equal values would fail. Index 5 lies past the three
    // children and still gives the last section.
    EXPECT_EQ(&section_properties_at(docx, 1), &docx.document.body.sect_pr);
    EXPECT_EQ(&section_properties_at(docx, 5), &docx.document.body.sect_pr);
}

TEST(Sections, ReferencesInForceAreInherited)
{
    auto docx = with_body("<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"h1\"/><w:footerReference w:type=\"first\" r:id=\"f1\"/></w:sectPr></w:pPr></w:p>"
                          "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"even\" r:id=\"h2\"/></w:sectPr></w:pPr></w:p>"
                          "<w:sectPr><w:headerReference r:id=\"h3\"/></w:sectPr>");
    docx = with_parts(std::move(docx));
    auto in_force = references_in_force(docx);
    ASSERT_EQ(in_force.size(), 3u);
    EXPECT_EQ(in_force[0].id(HeaderFooterSide::Header, ST_HdrFtr::Default), "h1");
    EXPECT_EQ(in_force[0].id(HeaderFooterSide::Header, ST_HdrFtr::Even), "");
    EXPECT_EQ(in_force[1].id(HeaderFooterSide::Header, ST_HdrFtr::Default), "h1");
    EXPECT_EQ(in_force[1].id(HeaderFooterSide::Header, ST_HdrFtr::Even), "h2");
    // A reference without w:type counts as default, so h3 replaces h1 here, while the even header
    // from section 1 and the first-page footer from section 0 carry on.
    EXPECT_EQ(in_force[2].id(HeaderFooterSide::Header, ST_HdrFtr::Default), "h3");
    EXPECT_EQ(in_force[2].id(HeaderFooterSide::Header, ST_HdrFtr::Even), "h2");
    EXPECT_EQ(in_force[2].id(HeaderFooterSide::Footer, ST_HdrFtr::First), "f1");
}

TEST(Sections, ReferenceTypeForAPage)
{
    struct Case {
        uint64_t page;
        PageInSection place;
        bool title_page;
        bool even_and_odd;
        ST_HdrFtr type;
    };
    auto const first = PageInSection::First;
    auto const later = PageInSection::Later;
    // With a title page, page 1 or a section's first page gives First, even on even page 4.
    // Otherwise an even page gives Even only if even_and_odd is set, and the rest give Default.
    Case const cases[] = {
        { 1, first, true, true, ST_HdrFtr::First },
        { 1, later, true, true, ST_HdrFtr::First },
        { 1, first, false, true, ST_HdrFtr::Default },
        { 2, later, true, true, ST_HdrFtr::Even },
        { 2, later, true, false, ST_HdrFtr::Default },
        { 3, later, false, true, ST_HdrFtr::Default },
        // A later section's first page takes the first-page reference too.
        { 4, first, true, true, ST_HdrFtr::First },
        { 7, first, true, false, ST_HdrFtr::First },
        { 7, first, false, false, ST_HdrFtr::Default },
        { 8, later, true, true, ST_HdrFtr::Even },
    };
    for (auto const& c : cases)
        EXPECT_EQ(reference_type_for_page(c.page, c.place, c.title_page, c.even_and_odd), c.type) << c.page;
}

// A reference whose id names no part, or a part of the other kind, changes nothing: the section
// keeps what it inherits.
TEST(Sections, BrokenReferencesKeepWhatIsInherited)
{
    auto docx = with_parts(with_body("<w:p><w:pPr><w:sectPr><w:headerReference r:id=\"h1\"/><w:footerReference r:id=\"f1\"/></w:sectPr></w:pPr></w:p>"
                                     "<w:p><w:pPr><w:sectPr><w:headerReference r:id=\"missing\"/><w:footerReference r:id=\"h2\"/></w:sectPr></w:pPr></w:p>"
                                     "<w:sectPr><w:headerReference r:id=\"f1\"/><w:headerReference r:id=\"h3\"/><w:headerReference r:id=\"\"/></w:sectPr>"));
    auto in_force = references_in_force(docx);
    ASSERT_EQ(in_force.size(), 3u);
    EXPECT_EQ(in_force[1].id(HeaderFooterSide::Header, ST_HdrFtr::Default), "h1");
    EXPECT_EQ(in_force[1].id(HeaderFooterSide::Footer, ST_HdrFtr::Default), "f1");
    // Of three default header references only h3 names a header; the empty id after it does not
    // undo it.
    EXPECT_EQ(in_force[2].id(HeaderFooterSide::Header, ST_HdrFtr::Default), "h3");
    EXPECT_EQ(in_force[2].id(HeaderFooterSide::Footer, ST_HdrFtr::Default), "f1");
    // This section has no w:titlePg, so its first page takes the default header, the inherited h1.
    EXPECT_EQ(header_footer_for_page(docx, 1, HeaderFooterSide::Header, 2, PageInSection::First), "h1");
}
