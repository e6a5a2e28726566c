#include "ReadHelpers.h"

#include "docx/core/ElementReader.h"
#include "docx/core/GenericElement.h"
#include "docx/core/PartReader.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/RPr.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace quarvel::docx;

namespace {

std::string const document_start = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
std::string const document_end = "</w:body></w:document>";

std::string repeated(std::string const& piece, size_t count)
{
    std::string all;
    for (size_t i = 0; i < count; ++i)
        all += piece;
    return all;
}

using Reading = quarvel::docx::test::ReadResult;

// The ids of the paragraphs of a body and of those kept inside their runs' properties, in
// document order; nothing where the tree is not so.
std::vector<BlockId> block_ids(Element const& body)
{
    std::vector<BlockId> ids;
    auto paragraphs = body.children();
    for (auto const& paragraph : paragraphs ? *paragraphs : std::span<Element const>()) {
        auto const* p = paragraph.as<P>();
        if (!p)
            return {};
        ids.push_back(p->block_id);
        for (auto const& run : p->children) {
            auto const* properties = run.as<R>() ? run.as<R>()->rpr() : nullptr;
            if (!properties)
                return {};
            for (auto const& kept : properties->children) {
                auto inner = kept.children();
                if (!inner || inner->size() != 1 || !(*inner)[0].as<P>())
                    return {};
                ids.push_back((*inner)[0].as<P>()->block_id);
            }
        }
    }
    return ids;
}

struct Case {
    char const* what;
    std::string xml;
};

}

// Whatever the bytes, an element copied from an earlier one with the same bytes reads as it
// would have read again: the same tree, the same notes at the same places, the same elements
// passed over for their depth.
TEST(RepeatedElements, ReadAsTheyWouldReadAgain)
{
    std::string const run = "<w:r><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/><w:sz w:val=\"20\"/></w:rPr><w:t>x</w:t></w:r>";
    // Run properties at the last level read, their children one past it.
    std::string deep_nest;
    std::string deep_close;
    for (int i = 0; i < 251; ++i) {
        deep_nest += "<x:n>";
        deep_close = "</x:n>" + deep_close;
    }
    Case const cases[] = {
        { "the same properties run after run", "<w:p>" + repeated(run, 6) + "</w:p>" },
        { "properties that differ in one byte",
            "<w:p>" + repeated(run, 3) + "<w:r><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/><w:sz w:val=\"22\"/></w:rPr></w:r>" + repeated(run, 3) + "</w:p>" },
        { "lists that come back after more others than are kept",
            [] {
                std::string cycle;
                for (int size = 10; size < 17; ++size)
                    cycle += "<w:r><w:rPr><w:sz w:val=\"" + std::to_string(size) + "\"/></w:rPr></w:r>";
                return "<w:p>" + repeated(cycle, 4) + "</w:p>";
            }() },
        { "a value that is not UTF-8", "<w:p>" + repeated("<w:r><w:rPr><w:rFonts w:ascii=\"\xff\"/></w:rPr></w:r>", 4) + "</w:p>" },
        { "a malformed attribute list", "<w:p>" + repeated("<w:r><w:rPr><w:b w:val=\"1\" w:val=\"0\"/></w:rPr></w:r>", 4) + "</w:p>" },
        { "a wrong end tag inside", "<w:p>" + repeated("<w:r><w:rPr><w:b></w:i></w:rPr></w:r>", 3) + "</w:p>" },
        { "text inside properties", "<w:p>" + repeated("<w:r><w:rPr>kept<w:b/> text</w:rPr></w:r>", 4) + "</w:p>" },
        { "a second properties element in a run", "<w:p>" + repeated("<w:r><w:rPr><w:b/></w:rPr><w:rPr><w:i/></w:rPr></w:r>", 4) + "</w:p>" },
        { "paragraph properties with their run properties",
            repeated("<w:p><w:pPr><w:jc w:val=\"center\"/><w:rPr><w:b/></w:rPr></w:pPr>" + run + "</w:p>", 5) },
        { "cell properties with borders",
            "<w:tbl><w:tr>"
                + repeated("<w:tc><w:tcPr><w:tcW w:w=\"100\" w:type=\"dxa\"/><w:tcBorders><w:top w:val=\"single\" w:sz=\"4\"/></w:tcBorders></w:tcPr><w:p/></w:tc>", 5)
                + "</w:tr></w:tbl>" },
        { "a paragraph inside kept properties", "<w:p>" + repeated("<w:r><w:rPr><x:y><w:p/></x:y></w:rPr></w:r>", 4) + "</w:p>" },
        { "a repeat that the input cuts short", "<w:p>" + repeated(run, 3) + run.substr(0, run.size() - 10) },
        { "a copy right before a wrong end tag of its parent", "<w:p>" + repeated(run, 3) + "</w:x></w:p>" + "<w:p>" + repeated(run, 3) + "</w:p>" },
        { "repeats after a wrong end tag dropped an element", "<w:p><w:r>" + run + "</w:p></w:r>" + "<w:p>" + repeated(run, 4) + "</w:p>" },
        { "a copy where the input ends", "<w:p>" + repeated(run, 3) },
        { "repeats deeper than the nesting limit",
            "<w:p>" + repeated(run, 3) + "</w:p><x:deep>" + deep_nest + "<w:p>" + repeated(run, 3) + "</w:p>" + deep_close + "</x:deep>" },
    };
    for (auto const& test : cases) {
        std::string xml = document_start + test.xml + document_end;
        Reading copied = quarvel::docx::test::read(xml, RepeatedElements::Copied);
        Reading again = quarvel::docx::test::read(xml, RepeatedElements::ReadAgain);
        ASSERT_TRUE(copied.root) << test.what;
        ASSERT_TRUE(again.root) << test.what;
        EXPECT_EQ(copied.written(), again.written()) << test.what;
        EXPECT_EQ(copied.notes(), again.notes()) << test.what;
        EXPECT_EQ(copied.context.skipped_deep_elements, again.context.skipped_deep_elements) << test.what;
        EXPECT_EQ(again.context.copied_elements, 0u) << test.what;
    }
}

TEST(RepeatedElements, AreCopiedFromTheThirdOn)
{
    // The second time a run's properties come, a copy is kept aside; from the third they are
    // copied from it.
    std::string const run = "<w:r><w:rPr><w:b/><w:sz w:val=\"20\"/></w:rPr><w:t>x</w:t></w:r>";
    Reading reading = quarvel::docx::test::read("<w:p>" + repeated(run, 6) + "</w:p>", RepeatedElements::Copied);
    ASSERT_TRUE(reading.root);
    EXPECT_EQ(reading.context.copied_elements, 4u);
}

// Random parts made of pieces that repeat, some malformed, some nested near the depth limit,
// some cut short: both ways of reading them agree.
TEST(RepeatedElements, RandomPartsReadAsTheyWouldReadAgain)
{
    char const* const runs[] = {
        "<w:r><w:rPr><w:b/><w:sz w:val=\"20\"/></w:rPr><w:t>x</w:t></w:r>",
        "<w:r><w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\"> y </w:t></w:r>",
        "<w:r><w:rPr><w:b/></w:rPr><w:rPr><w:i/></w:rPr></w:r>",
        "<w:r><w:rPr><w:sz w:val=\"20\"/><w:b/></w:rPr></w:r>",
        "<w:r><w:rPr><w:b w:val=\"1\" w:val=\"0\"/></w:rPr></w:r>",
        "<w:r><w:rPr><w:b></w:i></w:rPr></w:r>",
        "<w:r><w:rPr>text<![CDATA[cd]]><!--c--><?pi x?></w:rPr></w:r>",
        "<w:r><w:rPr><x:y><w:p/></x:y></w:rPr></w:r>",
        "<w:hyperlink r:id=\"rId1\"><w:r><w:t>h</w:t></w:r></w:hyperlink>",
        "<w:ins w:id=\"1\"><w:r><w:t>i</w:t></w:r></w:ins>",
        "<w:r><w:rPr><w:rFonts w:ascii=\"\xff\"/></w:rPr></w:r>",
        "<w:smartTag><w:r><w:t>s</w:t></w:r></w:smartTag>",
        "<w:r >\n<w:rPr ><w:b /></w:rPr ></w:r >",
        "</w:x>",
        "<w:r><w:rPr><w:b/></w:rPr></w:r ",
        "<w:r><w:rPr><w:color w:val=\"FF0000\"/></w:rPr><w:tab/></w:r>",
        "<w:fldSimple w:instr=\"PAGE\"><w:r><w:t>1</w:t></w:r></w:fldSimple>",
    };
    char const* const paragraph_properties[] = { "", "<w:pPr><w:jc w:val=\"center\"/></w:pPr>", "<w:pPr><w:rPr><w:b/></w:rPr></w:pPr>",
        "<w:pPr><w:sectPr><w:pgSz w:w=\"100\"/></w:sectPr></w:pPr>" };
    std::mt19937 random(12345);
    auto below = [&](size_t bound) { return static_cast<size_t>(random() % bound); };
    uint64_t copied_in_all = 0;
    for (int part = 0; part < 3000; ++part) {
        std::string xml = document_start;
        size_t nesting = below(8) == 0 ? 240 + below(20) : 0;
        for (size_t i = 0; i < nesting; ++i)
            xml += "<x:n>";
        for (size_t paragraphs = 1 + below(6); paragraphs > 0; --paragraphs) {
            bool in_table = below(4) == 0;
            if (in_table)
                xml += "<w:tbl><w:tr><w:tc><w:tcPr><w:tcW w:w=\"1\"/></w:tcPr>";
            xml += "<w:p>";
            xml += paragraph_properties[below(std::size(paragraph_properties))];
            for (size_t count = below(8); count > 0; --count)
                xml += runs[below(std::size(runs))];
            xml += "</w:p>";
            if (in_table)
                xml += "</w:tc></w:tr></w:tbl>";
        }
        for (size_t i = 0; i < nesting; ++i)
            xml += "</x:n>";
        xml += document_end;
        if (below(5) == 0)
            xml.resize(below(xml.size()));
        Reading copied = quarvel::docx::test::read(xml, RepeatedElements::Copied);
        Reading again = quarvel::docx::test::read(xml, RepeatedElements::ReadAgain);
        copied_in_all += copied.context.copied_elements;
        ASSERT_EQ(copied.written(), again.written()) << xml;
        ASSERT_EQ(copied.notes(), again.notes()) << xml;
        ASSERT_EQ(copied.context.skipped_deep_elements, again.context.skipped_deep_elements) << xml;
    }
    EXPECT_GT(copied_in_all, 1000u);
}

TEST(RepeatedElements, NotesOfARepeatedElementAreMadeAtEachOccurrence)
{
    std::string xml = document_start + "<w:p>" + repeated("<w:r><w:rPr><w:b w:val=\"1\" w:val=\"0\"/></w:rPr></w:r>", 3) + "</w:p>" + document_end;
    Reading reading = quarvel::docx::test::read(xml, RepeatedElements::Copied);
    ASSERT_EQ(reading.context.diagnostics.size(), 3u) << reading.notes();
    EXPECT_LT(reading.context.diagnostics[0].position, reading.context.diagnostics[1].position);
    EXPECT_LT(reading.context.diagnostics[1].position, reading.context.diagnostics[2].position);
}

TEST(RepeatedElements, CopiesAreRecordsOfTheirOwn)
{
    std::string const run = "<w:r><w:rPr><w:b/><w:sz w:val=\"20\"/></w:rPr><w:t>x</w:t></w:r>";
    Reading reading = quarvel::docx::test::read("<w:p>" + repeated(run, 4) + "</w:p>", RepeatedElements::Copied);
    ASSERT_TRUE(reading.root);
    auto* paragraph = reading.root->as<P>();
    ASSERT_TRUE(paragraph);
    ASSERT_EQ(paragraph->children.size(), 4u);
    std::vector<R*> runs;
    for (auto& child : paragraph->children)
        runs.push_back(child.as<R>());
    for (size_t i = 0; i < runs.size(); ++i) {
        ASSERT_TRUE(runs[i] && runs[i]->rpr()) << i;
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(runs[i]->rpr(), runs[j]->rpr());
    }
    // A change to one copy is seen in that run alone.
    runs[3]->rpr()->children.clear();
    Reading expected = quarvel::docx::test::read("<w:p>" + repeated(run, 3) + "<w:r><w:rPr/><w:t>x</w:t></w:r></w:p>", RepeatedElements::ReadAgain);
    EXPECT_EQ(reading.written(), expected.written());
}

TEST(RepeatedElements, BlocksInsideRepeatsDrawTheirIdsInDocumentOrder)
{
    Reading reading = quarvel::docx::test::read("<w:body>" + repeated("<w:p><w:r><w:rPr><x:y><w:p/></x:y></w:rPr></w:r></w:p>", 4) + "</w:body>", RepeatedElements::Copied);
    ASSERT_TRUE(reading.root);
    std::vector<BlockId> ids = block_ids(*reading.root);
    ASSERT_EQ(ids.size(), 8u);
    // One after the other: none drawn for a copy kept aside.
    for (size_t i = 1; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], ids[i - 1] + 1) << i;
}
