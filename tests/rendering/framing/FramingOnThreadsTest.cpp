// A long body framed on several framers at once comes out as one framer frames it: fields
// open across paragraphs, notes numbered in order, sections of other widths, the styled
// copies the layout reads a stretch at a time.
#include "rendering/DocumentLayout.h"
#include "rendering/LayoutPackage.h"
#include "rendering/NumberingPass.h"
#include "rendering/PageCollector.h"
#include "rendering/StylePass.h"
#include "rendering/framing/FramedDump.h"
#include "rendering/framing/Framer.h"
#include "rendering/framing/FramingFixture.h"
#include "rendering/LayoutDump.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

using quarvel::test::first_difference;

namespace {

// The framed stage of a document, its body framed on `threads` framers.
std::string framed_on(docx::Docx const& document, size_t threads)
{
    LayoutContext context = builtin_font_context();
    float const twips_per_unit = 16;
    context.points_per_unit = twips_per_unit / 20.0f;
    Styled styled = StylePass::apply(document);
    styled.embedded_fonts = EmbeddedFonts::load(context, document);
    auto labels = NumberingPass::labels(styled, context);
    Numbered numbered { std::move(styled), std::move(labels) };
    auto make_framer = [&] { return Framer(numbered.labels, numbered.styled.document, context, false, twips_per_unit, &numbered.styled.embedded_fonts); };
    Framer framer = make_framer();
    return FramedDump::dump(framer.frame_document(nullptr, threads, make_framer));
}

std::string paragraph(std::string const& runs)
{
    return "<w:p>" + runs + "</w:p>";
}

std::string field_char(char const* type)
{
    return std::string("<w:r><w:fldChar w:fldCharType=\"") + type + "\"/></w:r>";
}

// `count` paragraphs with what carries from one block to the next: fields whose result runs
// over two and three paragraphs (across the framers' runs of blocks too), footnote and endnote
// references, tables (the first block is one: the styled copies' stretches start one block
// later than the framers'), a section of landscape pages in the middle; and what a hostile
// file holds: a field that never ends, a reference to no note, tables nested forty deep.
PackageParts long_body(int count)
{
    PackageParts parts;
    parts.footnotes = "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p/></w:footnote>";
    parts.endnotes = "<w:endnote w:type=\"separator\" w:id=\"-1\"><w:p/></w:endnote>";
    int note = 1;
    for (int i = 0; i < count; ++i) {
        std::string const name = "Paragraph " + std::to_string(i) + " ";
        if (i % 97 == 62) {
            // A field opened here whose result ends two paragraphs down.
            parts.body += paragraph(text_run(name) + field_char("begin") + "<w:r><w:instrText xml:space=\"preserve\"> TOC \\o \"1-3\" </w:instrText></w:r>"
                + field_char("separate") + text_run("result begins"));
            parts.body += paragraph(text_run("the result goes on"));
            parts.body += paragraph(text_run("and ends") + field_char("end") + text_run(" after it"));
            i += 2;
        } else if (i % 113 == 40) {
            parts.body += paragraph(text_run(name) + "<w:r><w:footnoteReference w:id=\"" + std::to_string(note) + "\"/></w:r>");
            parts.footnotes += "<w:footnote w:id=\"" + std::to_string(note) + "\">" + paragraph(text_run("Footnote " + std::to_string(note))) + "</w:footnote>";
            ++note;
        } else if (i % 211 == 100) {
            parts.body += paragraph(text_run(name) + "<w:r><w:endnoteReference w:id=\"" + std::to_string(note) + "\"/></w:r>");
            parts.endnotes += "<w:endnote w:id=\"" + std::to_string(note) + "\">" + paragraph(text_run("Endnote " + std::to_string(note))) + "</w:endnote>";
            ++note;
        } else if (i % 1000 == 500 || i == 0) {
            parts.body += "<w:tbl><w:tblGrid><w:gridCol w:w=\"4000\"/><w:gridCol w:w=\"4000\"/></w:tblGrid><w:tr><w:tc>" + paragraph(text_run(name + "in a cell"))
                + "</w:tc><w:tc>" + paragraph(text_run("beside it")) + "</w:tc></w:tr></w:tbl>";
        } else if (i == count - 150) {
            // A field opened and never closed, and a reference to a note there is none of.
            parts.body += paragraph(text_run(name) + field_char("begin") + "<w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>" + field_char("separate")
                + text_run("never ends") + "<w:r><w:footnoteReference w:id=\"999999\"/></w:r>");
        } else if (i == count / 3) {
            // Tables nested forty deep.
            std::string nested = paragraph(text_run(name + "deep inside"));
            for (int depth = 0; depth < 40; ++depth)
                nested = "<w:tbl><w:tblGrid><w:gridCol w:w=\"4000\"/></w:tblGrid><w:tr><w:tc>" + nested + "</w:tc></w:tr></w:tbl>" + paragraph("");
            parts.body += nested;
        } else if (i == count / 2) {
            parts.body += "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"15840\" w:h=\"12240\" w:orient=\"landscape\"/>"
                          "<w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr></w:pPr>"
                + text_run(name + "ends the landscape section") + "</w:p>";
        } else {
            parts.body += paragraph(text_run(name + "of the agreement."));
        }
    }
    parts.body += "<w:sectPr/>";
    return parts;
}

// The bytes of every picture framed in `blocks`, with those inside them.
void collect_picture_bytes(std::span<FramedBlock const> blocks, std::set<std::string const*>& bytes)
{
    for (auto const& block : blocks) {
        if (auto const* image = block.as_image(); image && image->bytes)
            bytes.insert(image->bytes.get());
        if (auto const* children = block.child_blocks())
            collect_picture_bytes(*children, bytes);
        if (auto const* paragraph = block.as_paragraph()) {
            for (size_t s = 0; s < paragraph->segments.size(); ++s) {
                collect_picture_bytes(paragraph->objects(s), bytes);
                collect_picture_bytes(paragraph->inline_objects(s), bytes);
            }
        }
    }
}

}

TEST(FramingOnThreads, FramesEveryCorpusDocumentAsOneFramerDoes)
{
    auto files = quarvel::test::files_with_extension(quarvel::test::corpus_dir() / "docx", ".docx");
    ASSERT_FALSE(files.empty());
    size_t compared = 0;
    for (auto const& path : files) {
        auto opened = docx::Docx::open(quarvel::test::read_file(path));
        if (opened.is_error())
            continue;
        docx::Docx document = opened.release_value();
        std::string const one = framed_on(document, 1);
        std::string const several = framed_on(document, 4);
        EXPECT_TRUE(one == several) << path << "\n" << first_difference(one, several);
        ++compared;
    }
    EXPECT_GT(compared, files.size() / 2);
}

TEST(FramingOnThreads, FramesALongBodyAsOneFramerDoes)
{
    docx::Docx const document = open_package(long_body(3000));
    std::string const one = framed_on(document, 1);
    EXPECT_NE(one.find("Footnote 1"), std::string::npos);
    EXPECT_TRUE(one == framed_on(document, 4)) << first_difference(one, framed_on(document, 4));
}

// Through the whole layout, which frames a body this long on the shaping threads and reads
// the styled copies of its plain paragraphs a stretch at a time.
TEST(FramingOnThreads, LaysOutALongDocumentAsOneFramerDoes)
{
    docx::Docx document = open_package(long_body(20000));
    auto lay_out = [&](size_t threads) {
        auto context = builtin_font_context();
        context.shaping_threads = threads;
        DocumentLayout layout;
        PageCollector canvas;
        lay_out_until_paginated(context, layout, document, canvas);
        std::string out;
        if (auto const* framed = layout.package.framed())
            out += FramedDump::dump(framed->sections, framed->even_and_odd_headers);
        std::vector<PageLayout> pages;
        for (auto const& page : canvas.pages)
            pages.push_back(*page->layout());
        out += "== pages\n" + LayoutDump::dump(pages);
        return std::pair { out, pages.size() };
    };
    auto const [one, pages] = lay_out(1);
    auto const [several, pages_on_threads] = lay_out(4);
    ASSERT_GT(pages, 300u);
    EXPECT_EQ(pages, pages_on_threads);
    EXPECT_NE(one.find("Endnote"), std::string::npos);
    EXPECT_TRUE(one == several) << first_difference(one, several);
}

// The framers read a picture that many paragraphs show once, as one framer does: its bytes are
// held once, not by each framer that met it.
TEST(FramingOnThreads, ReadsAPictureManyParagraphsShowOnce)
{
    std::string const picture = "<w:r><w:drawing><wp:inline><wp:extent cx=\"457200\" cy=\"457200\"/><wp:docPr id=\"1\" name=\"p\"/><a:graphic>"
                                "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"1\" name=\"p\"/>"
                                "<pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdP\"/></pic:blipFill><pic:spPr/></pic:pic></a:graphicData></a:graphic>"
                                "</wp:inline></w:drawing></w:r>";
    PackageParts parts;
    parts.pictures = { { "rIdP", "media/p.png", "\x89PNG\r\n\x1a\nnot decoded here" } };
    for (int i = 0; i < 3000; ++i)
        parts.body += paragraph(text_run("Item " + std::to_string(i) + " ") + (i % 10 == 0 ? picture : std::string()));
    parts.body += "<w:sectPr/>";
    docx::Docx const document = open_package(parts);
    LayoutContext context = builtin_font_context();
    Styled styled = StylePass::apply(document);
    auto labels = NumberingPass::labels(styled, context);
    Numbered numbered { std::move(styled), std::move(labels) };
    FramedDocument const framed = Framer::frame(numbered, context, false, 16, nullptr, 4);
    std::set<std::string const*> bytes;
    for (auto const& section : framed.sections)
        collect_picture_bytes(section.body, bytes);
    EXPECT_EQ(bytes.size(), 1u);
}
