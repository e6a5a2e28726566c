/*
 * Feeds small XML strings to the reader and checks two things about section elements: what is
 * written back, and what the typed accessors answer. The table tests hand their rows to a shared
 * round-trip helper, which takes the input, the expected output and, for damaged input, the
 * expected diagnostics. The geometry, reference and edit tests go through `read` and `root_record`
 * to reach the `SectPr` and question it directly. The two views differ on purpose: a value that
 * can't be understood is written back unchanged while the accessor answers a default. Edits are
 * made on a copy and checked by writing that copy out.
 */
#include "docx/elements/styles/ReadWriteCase.h"

#include "docx/elements/numbering/NumFmt.h"
#include "docx/elements/section/NoteProperties.h"
#include "docx/elements/section/PaperSrc.h"
#include "docx/elements/section/SectPr.h"
#include "docx/parts/ContentTypes.h"
#include "docx/parts/Document.h"

#include <gtest/gtest.h>

using namespace quarvel::docx;
using quarvel::docx::test::expect_read_write;
using quarvel::docx::test::read;
using quarvel::docx::test::root_record;
using quarvel::docx::test::ReadWriteCase;

TEST(SectPr, RoundTripsAsRead)
{
    // Blanks and line breaks between children are dropped, as the fourth row shows, and a nested
    // w:sectPr inside w:sectPrChange stays where it is. The last row ends before its closing tag:
    // the children read so far survive, the element is closed on writing, and exactly that problem
    // is reported.
    ReadWriteCase const cases[] = {
        // Nothing is added to a section without page size or margins; layout reads defaults.
        { "<w:sectPr/>", "<w:sectPr />" },
        { "<w:sectPr w:rsidR=\"00A1\" w:rsidSect=\"&amp;\"/>", "<w:sectPr w:rsidR=\"00A1\" w:rsidSect=\"&amp;\" />" },
        // Children stay in their order, references first as Word writes them.
        { "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId1\"/><w:footerReference w:type=\"first\" r:id=\"rId2\"/>"
          "<w:type w:val=\"continuous\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" "
          "w:left=\"1800\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/><w:cols w:space=\"720\"/><w:titlePg/><w:docGrid w:linePitch=\"360\"/></w:sectPr>",
            "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId1\" /><w:footerReference w:type=\"first\" r:id=\"rId2\" />"
            "<w:type w:val=\"continuous\" /><w:pgSz w:w=\"12240\" w:h=\"15840\" /><w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" "
            "w:left=\"1800\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\" /><w:cols w:space=\"720\" /><w:titlePg /><w:docGrid w:linePitch=\"360\" /></w:sectPr>" },
        { "<w:sectPr>\n  <w:pgSz w:w=\"1\"/>\n  <w:sectPrChange w:id=\"1\"><w:sectPr/></w:sectPrChange>\n</w:sectPr>",
            "<w:sectPr><w:pgSz w:w=\"1\" /><w:sectPrChange w:id=\"1\"><w:sectPr /></w:sectPrChange></w:sectPr>" },
        { "<w:sectPr><w:pgSz/>", "<w:sectPr><w:pgSz /></w:sectPr>", { "expected to see a closing tag for: w:sectPr" } },
    };
    for (auto const& test : cases)
        expect_read_write(test);
}

TEST(SectPr, PageGeometryForLayout)
{
    // The braces in the rows follow field order. A size is width, height, landscape; margins are
    // top, right, bottom, left, header, footer, gutter, all in twips, 1440 to the inch.
    struct Case {
        char const* input;
        PageSize size;
        PageMargins margins;
    };
    // Top and bottom margins may be negative, the right one may not: -0.5in at the bottom gives
    // -720, while -100 at the right falls back to 1440. In the same row 8.5in is 8.5 * 1440 =
    // 12240, 36pt is 36 * 20 = 720 and 1pc is 12 points, so 240. The orientation word is matched
    // with its case, so "Landscape" leaves the page upright.
    Case const cases[] = {
        { "<w:sectPr/>", { 11906, 16838, false }, { 1440, 1440, 1440, 1440, 708, 708, 0 } },
        { "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\" w:orient=\"landscape\"/><w:pgMar w:top=\"-720\"/></w:sectPr>",
            { 12240, 15840, true }, { -720, 1440, 1440, 1440, 708, 708, 0 } },
        // Universal measures are converted; an unreadable length is the default, not 0.
        { "<w:sectPr><w:pgSz w:w=\"8.5in\" w:h=\"abc\" w:orient=\"Landscape\"/>"
          "<w:pgMar w:top=\"2.54cm\" w:right=\"-100\" w:bottom=\"-0.5in\" w:left=\"+720\" w:header=\"36pt\" w:footer=\"\" w:gutter=\"1pc\"/></w:sectPr>",
            { 12240, 16838, false }, { 1440, 1440, -720, 720, 720, 708, 240 } },
        // The last of a repeated property counts.
        { "<w:sectPr><w:pgSz w:w=\"100\" w:h=\"200\"/><w:pgSz w:w=\"300\" w:h=\"400\"/></w:sectPr>", { 300, 400, false },
            { 1440, 1440, 1440, 1440, 708, 708, 0 } },
    };
    for (auto const& test : cases) {
        // Keep the result in a named variable: `section` is bound to something obtained from it
        // and is used over the next lines.
        auto result = read(test.input);
        auto const& section = root_record<SectPr>(result);
        EXPECT_EQ(section.page_size(), test.size) << test.input;
        EXPECT_EQ(section.page_margins(), test.margins) << test.input;
    }
}

TEST(SectPr, DefaultRecordIsAnA4Page)
{
    // Unlike an empty w:sectPr, which stays empty when written, the default record spells out its
    // size and margins. The numbers are the same ones layout falls back to, so both describe the
    // same page.
    EXPECT_EQ(write_element_to_string(Element::make<SectPr>(SectPr::make_default())),
        "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\" /><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" "
        "w:header=\"708\" w:footer=\"708\" w:gutter=\"0\" /></w:sectPr>");
    // A body built from nothing must already answer with this page, without any XML having been
    // read.
    EXPECT_EQ(Body().sect_pr.page_size(), (PageSize { 11906, 16838, false }));
}

TEST(SectPr, EditsGoToTheirPlaceInSchemaOrder)
{
    // The source has gaps on purpose: no references, no w:type and no w:pgSz, so the setters below
    // must find a place between the children already there.
    auto result = read("<w:sectPr><w:footnotePr/><w:pgMar w:top=\"1\"/><w:cols/><w:sectPrChange/></w:sectPr>");
    // This is a copy, because the setters change the record.
    SectPr section = root_record<SectPr>(result);
    // Width and height are stored as given; landscape only adds the orientation attribute and
    // doesn't swap 100 and 200.
    section.set_page_size(PageSize { 100, 200, true });
    section.set_section_type(ST_SectionMark::OddPage);
    // The second call must change the w:type made by the first. Two such elements in the output
    // would mean that the setter appends instead of replacing.
    section.set_section_type(ST_SectionMark::EvenPage);
    // The footer is added before the header to show that references keep the order of the calls
    // among themselves, while both still land ahead of w:footnotePr.
    section.add_footer_reference(ST_HdrFtr::Even, "rId9");
    section.add_header_reference(ST_HdrFtr::Default, "rId8");
    // Default margins replace the whole w:pgMar, so the old top of 1 becomes 1440 and the six
    // missing attributes are written out too.
    section.set_page_margins(PageMargins {});
    EXPECT_EQ(write_element_to_string(Element::make<SectPr>(section)),
        "<w:sectPr><w:footerReference w:type=\"even\" r:id=\"rId9\" /><w:headerReference w:type=\"default\" r:id=\"rId8\" />"
        "<w:footnotePr /><w:type w:val=\"evenPage\" /><w:pgSz w:w=\"100\" w:h=\"200\" w:orient=\"landscape\" />"
        "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\" />"
        "<w:cols /><w:sectPrChange /></w:sectPr>");
    EXPECT_EQ(section.section_type(), ST_SectionMark::EvenPage);
    EXPECT_EQ(section.header_id(ST_HdrFtr::Default), "rId8");
    EXPECT_EQ(section.footer_id(ST_HdrFtr::Even), "rId9");
    // Asking for an even header gives nothing, although a default header and an even footer exist.
    // The lookup falls back neither to another type nor to the other kind of reference.
    EXPECT_FALSE(section.header_id(ST_HdrFtr::Even));
}

TEST(SectPr, ReferencesBreakKindAndNotes)
{
    // The first header has no w:type and so counts as default. It then competes with rId3, which
    // is default by name and comes later, so rId3 is the answer below. "Even" with a capital isn't
    // recognised as even.
    auto result = read("<w:sectPr><w:headerReference r:id=\"rId1\"/><w:headerReference w:type=\"first\" r:id=\"rId2\"/>"
                       "<w:headerReference w:type=\"default\" r:id=\"rId3\"/><w:footerReference w:type=\"Even\" r:id=\"rId4\"/>"
                       "<w:footnotePr><w:numFmt w:val=\"lowerRoman\"/><w:pos w:val=\"beneathText\"/></w:footnotePr>"
                       "<w:endnotePr><w:pos w:val=\"sectEnd\"/></w:endnotePr><w:type/><w:paperSrc w:first=\"+7\" w:other=\"x\"/></w:sectPr>");
    auto const& section = root_record<SectPr>(result);
    EXPECT_EQ(section.header_id(ST_HdrFtr::Default), "rId3");
    EXPECT_EQ(section.header_id(ST_HdrFtr::First), "rId2");
    // A word that is no reference type serves the default pages.
    EXPECT_EQ(section.footer_id(ST_HdrFtr::Default), "rId4");
    // A w:type without a value means next page. That is different from having no w:type, for which
    // the last check of this test expects no answer.
    EXPECT_EQ(section.section_type(), ST_SectionMark::NextPage);
    // Stop here if the record is missing, since the next lines reach through it.
    ASSERT_TRUE(section.footnote_properties());
    EXPECT_EQ(section.footnote_properties()->num_fmt()->number_format(), ST_NumberFormat::LowerRoman);
    EXPECT_EQ(section.footnote_properties()->position(), ST_FtnPos::BeneathText);
    EXPECT_EQ(section.endnote_properties()->position(), ST_FtnPos::SectEnd);
    ASSERT_TRUE(section.paper_source());
    // A leading plus sign is accepted, and a tray that isn't a number reads as 0.
    EXPECT_EQ(section.paper_source()->first_page_tray(), 7);
    EXPECT_EQ(section.paper_source()->other_pages_tray(), 0);
    EXPECT_FALSE(root_record<SectPr>(read("<w:sectPr/>")).section_type());
}

TEST(PageSetup, LeavesRoundTripAsWritten)
{
    // These rows read leaf elements on their own, as the root. Text and nested elements inside
    // them are dropped on writing, in contrast to unknown attributes, which survive.
    ReadWriteCase const cases[] = {
        { "<w:pgSz/>", "<w:pgSz />" },
        // Typed attributes first in a fixed order; the others, and values not understood, as read.
        { "<w:pgSz w:code=\"abc\" x:y=\"1\" w:orient=\"Landscape\" w:h=\"1e3\" w:w=\"+720\"/>",
            "<w:pgSz w:w=\"+720\" w:h=\"1e3\" w:orient=\"Landscape\" w:code=\"abc\" x:y=\"1\" />" },
        { "<w:pgMar w:gutter=\"0\" w:footer=\"708\" w:header=\"708\" w:left=\"-100\" w:bottom=\"1in\" w:right=\"1440\" w:top=\"-720\" w:mirror=\"1\"/>",
            "<w:pgMar w:top=\"-720\" w:right=\"1440\" w:bottom=\"1in\" w:left=\"-100\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\" w:mirror=\"1\" />" },
        { "<w:pgSz w:w=\"1\">text<w:x/></w:pgSz>", "<w:pgSz w:w=\"1\" />" },
        { "<w:paperSrc w:other=\"3\" w:first=\"-3\"/>", "<w:paperSrc w:first=\"-3\" w:other=\"3\" />" },
        { "<w:type/>", "<w:type />" },
        { "<w:type w:val=\"nextpage\"/>", "<w:type w:val=\"nextpage\" />" },
        { "<w:headerReference r:id=\"rId1\"/>", "<w:headerReference r:id=\"rId1\" />" },
        { "<w:footerReference r:id=\"a&amp;b\" w:type=\"first\" x:id=\"q\"/>", "<w:footerReference w:type=\"first\" r:id=\"a&amp;b\" x:id=\"q\" />" },
        { "<w:headerReference r:id=\"rId1\"><w:x>y</w:x></w:headerReference>", "<w:headerReference r:id=\"rId1\" />" },
        { "<w:headerReference r:id=\"rId1\">", "<w:headerReference r:id=\"rId1\" />", { "expected to see a closing tag for: w:headerReference" } },
    };
    for (auto const& test : cases)
        expect_read_write(test);
}

TEST(PageSetup, BreakKindWords)
{
    struct Case {
        char const* value;
        ST_SectionMark mark;
    };
    // The words are matched exactly. "NextPage", "page" and the empty word are none of the five,
    // so they land on `NextPage`.
    Case const cases[] = {
        { "nextPage", ST_SectionMark::NextPage },
        { "nextColumn", ST_SectionMark::NextColumn },
        { "continuous", ST_SectionMark::Continuous },
        { "evenPage", ST_SectionMark::EvenPage },
        { "oddPage", ST_SectionMark::OddPage },
        { "NextPage", ST_SectionMark::NextPage },
        { "page", ST_SectionMark::NextPage },
        { "", ST_SectionMark::NextPage },
    };
    for (auto const& test : cases) {
        std::string xml = "<w:sectPr><w:type w:val=\"";
        xml.append(test.value).append("\"/></w:sectPr>");
        auto result = read(xml);
        EXPECT_EQ(root_record<SectPr>(result).section_type(), test.mark) << test.value;
        // The fallback must affect only the answer, not the document: "page" is read as `NextPage`
        // but still written as "page".
        EXPECT_NE(result.written().find(test.value), std::string::npos);
    }
}

TEST(PageSetup, MeasuresAcceptUniversalUnits)
{
    struct Case {
        char const* text;
        std::optional<int64_t> twips;
    };
    // One inch is 2.54cm, 25.4mm, 72pt or 6pc, and pi is taken like pc. The smallest step shown is
    // 0.05pt, 0.05 * 20 = 1 twip. A digit may be missing on one side of the point, but not on
    // both. The last row is refused for its size: 5000000 * 1440 = 7200000000 doesn't fit the
    // signed type.
    Case const cases[] = {
        { "1in", 1440 }, { "2.54cm", 1440 }, { "25.4mm", 1440 }, { "72pt", 1440 }, { "6pc", 1440 }, { "6pi", 1440 },
        { "-0.5in", -720 }, { "0.05pt", 1 }, { "1.in", 1440 }, { ".5in", 720 }, { "in", std::nullopt },
        { "1 in", std::nullopt }, { "1In", std::nullopt }, { "1.2.3in", std::nullopt }, { "5000000in", std::nullopt },
    };
    for (auto const& test : cases) {
        auto twips = read_measure<SignedTwipsMeasure>(test.text);
        EXPECT_EQ(twips ? std::optional<int64_t>(twips->value) : std::nullopt, test.twips) << test.text;
    }

    // Both limits are checked at the edge: the largest value is accepted and the next one gives
    // nothing instead of wrapping round. The unsigned measure also refuses a negative length with
    // a unit.
    EXPECT_EQ(read_measure<TwipsMeasure>("4294967295"), TwipsMeasure { 4294967295u });
    EXPECT_EQ(read_measure<TwipsMeasure>("4294967296"), std::nullopt);
    EXPECT_EQ(read_measure<TwipsMeasure>("-1in"), std::nullopt);
    EXPECT_EQ(read_measure<SignedTwipsMeasure>("-2147483648"), SignedTwipsMeasure { INT32_MIN });
    EXPECT_EQ(read_measure<SignedTwipsMeasure>("2147483648"), std::nullopt);
}

TEST(NoteProperties, KeptInSourceOrder)
{
    // On writing, w:pos comes before w:numFmt even when it was read after it, while two w:pos keep
    // their order relative to each other. Text inside is kept. In the last row the stray end tag
    // for w:x doesn't close the outer element, so after the mismatch both open elements are
    // reported, the inner one first.
    ReadWriteCase const cases[] = {
        { "<w:footnotePr/>", "<w:footnotePr />" },
        { "<w:footnotePr></w:footnotePr>", "<w:footnotePr />" },
        { "<w:footnotePr><w:numFmt w:val=\"chicago\"/><w:pos w:val=\"pageBottom\"/><w:pos/></w:footnotePr>",
            "<w:footnotePr><w:pos w:val=\"pageBottom\" /><w:pos /><w:numFmt w:val=\"chicago\" /></w:footnotePr>" },
        { "<w:endnotePr><w:numFmt w:val=\"lowerRoman\"/><w:pos w:val=\"docEnd\"/><w:numStart w:val=\"1\"/><w:numRestart w:val=\"continuous\"/></w:endnotePr>",
            "<w:endnotePr><w:pos w:val=\"docEnd\" /><w:numFmt w:val=\"lowerRoman\" /><w:numStart w:val=\"1\" /><w:numRestart w:val=\"continuous\" /></w:endnotePr>" },
        { "<w:endnotePr>text only</w:endnotePr>", "<w:endnotePr>text only</w:endnotePr>" },
        { "<w:x><w:endnotePr><w:pos w:val=\"sectEnd\"/></w:x>", "<w:x><w:endnotePr><w:pos w:val=\"sectEnd\" /></w:endnotePr></w:x>",
            { "unexpected end tag: w:x, expected: w:endnotePr", "expected to see a closing tag for: w:endnotePr",
                "expected to see a closing tag for: w:x" } },
    };
    for (auto const& test : cases)
        expect_read_write(test);
}
