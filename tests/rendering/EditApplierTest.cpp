#include "docx/core/PartReader.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/run/T.h"
#include "rendering/DocumentLayout.h"
#include "rendering/EditApplier.h"
#include "rendering/PageCollector.h"
#include "rendering/StylePass.h"
#include "rendering/StoryElements.h"
#include "rendering/fonts/FontSet.h"
#include "rendering/framing/FramedDump.h"
#include "rendering/framing/Framer.h"
#include "rendering/framing/FramingFixture.h"
#include "rendering/shaping/Shaped.h"
#include "rendering/shaping/Shaper.h"
#include "rendering/shaping/ShapingFixture.h"
#include "rendering/LayoutDump.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

std::string plain_text_paragraph(std::string const& text)
{
    return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// Framed and shaped sections whose bodies hold paragraphs with the given texts.
struct Sections {
    std::shared_ptr<FontSetSlot> slot { test_slot() };
    Framed framed;
    std::vector<ShapedSection> shaped;

    explicit Sections(std::vector<std::vector<std::string>> const& bodies)
    {
        for (auto const& body : bodies) {
            FramedSection section;
            for (auto const& text : body) {
                FramedBlock block;
                block.kind = FramedBlockKind::Paragraph;
                block.hold(mono_paragraph({ text }));
                section.body.push_back(std::move(block));
            }
            framed.sections.push_back(std::move(section));
        }
        shaped = shape_sections(framed.sections, *slot);
    }

    std::string texts() const
    {
        std::string out;
        for (auto const& section : shaped) {
            out += "|";
            for (auto const& node : section.body)
                out += item_texts(*node.as_paragraph()).front() + " ";
        }
        return out;
    }
};

std::vector<std::string> numbered_texts(std::string const& prefix, size_t count)
{
    std::vector<std::string> texts;
    for (size_t i = 0; i < count; ++i)
        texts.push_back(prefix + std::to_string(i));
    return texts;
}

// A document laid out frame by frame with the built-in fonts.
struct Laid {
    docx::Docx model;
    LayoutContext context { builtin_font_context() };
    DocumentLayout layout;
    PageCollector canvas;

    explicit Laid(docx::Docx document)
        : model(std::move(document))
    {
        frames();
    }

    void frame()
    {
        FontSet::prepare_frame(context, 1.0f, 2048);
        LayoutPackage::update(context, layout, model, canvas, 1.0f, 1.0f);
    }

    void frames()
    {
        for (int i = 0; i < 4; ++i) {
            frame();
            if (layout.package.stage() == LayoutStage::Paginated && !layout.edit_summary && canvas.has_pages())
                return;
        }
    }

    std::string shaped_dump() const { return LayoutDump::dump(layout.package.shaped()->sections, DumpIds::AsTheyAre); }

    // The pages the canvas holds, as the layout dump shows them.
    std::string pages_dump() const
    {
        std::vector<PageLayout> pages;
        for (auto const& page : canvas.pages)
            pages.push_back(*page->layout());
        return LayoutDump::dump(pages, DumpIds::InOrderMet);
    }
};

std::string body_texts(Framed const& framed)
{
    std::string out;
    for (auto const& section : framed.sections) {
        for (auto const* paragraph : paragraphs_of(section.body)) {
            out.push_back('[');
            out += paragraph_text(*paragraph);
            out.push_back(']');
        }
    }
    return out;
}

docx::Element paragraph_element(std::string const& text)
{
    return docx::parse_fixed_element(plain_text_paragraph(text));
}

}

TEST(EditApplier, BodyLocationsFindTheirSectionByIndexAndSection)
{
    struct Case {
        char const* name;
        uint64_t section_i;
        uint64_t index;
        char const* expected;
    };
    Case const cases[] = {
        // Index 7 lies just past section 1: appended to it, or the first block of section 2.
        { "appended to section 1", 1, 7, "|a0 a1 a2 a3 |b0 b1 b2 new |c0 c1 c2 c3 c4 " },
        { "first of section 2", 2, 7, "|a0 a1 a2 a3 |b0 b1 b2 |new c0 c1 c2 c3 c4 " },
        { "inside section 0", 0, 2, "|a0 a1 new a2 a3 |b0 b1 b2 |c0 c1 c2 c3 c4 " },
    };
    for (auto const& c : cases) {
        Sections sections({ numbered_texts("a", 4), numbered_texts("b", 3), numbered_texts("c", 5) });
        // The framed stage already holds the new block at its place.
        auto& framed_sections = sections.framed.sections;
        FramedBlock block;
        block.kind = FramedBlockKind::Paragraph;
        block.hold(mono_paragraph({ "new" }));
        if (c.index == 7 && c.section_i == 1)
            framed_sections[1].body.push_back(std::move(block));
        else if (c.index == 7)
            framed_sections[2].body.insert(framed_sections[2].body.begin(), std::move(block));
        else
            framed_sections[0].body.insert(framed_sections[0].body.begin() + 2, std::move(block));
        Shaper shaper(*sections.slot, 1, false);
        shaper.reshape_block(BlockReference { Story::body(), c.section_i, c.index }, sections.shaped, sections.framed);
        EXPECT_EQ(sections.texts(), c.expected) << c.name;
    }
}

TEST(EditApplier, RemovedBodyLocationsIgnoreTheirSection)
{
    for (uint64_t section_i : { 0u, 1u, 2u, 7u }) {
        Sections sections({ numbered_texts("a", 4), numbered_texts("b", 3), numbered_texts("c", 5) });
        Shaped::remove_block(BlockReference { Story::body(), section_i, 8 }, sections.shaped);
        EXPECT_EQ(sections.texts(), "|a0 a1 a2 a3 |b0 b1 b2 |c0 c2 c3 c4 ") << section_i;
        Shaped::remove_block(BlockReference { Story::body(), section_i, 99 }, sections.shaped);
        EXPECT_EQ(sections.texts(), "|a0 a1 a2 a3 |b0 b1 b2 |c0 c2 c3 c4 ") << section_i;
    }
}

TEST(EditApplier, RemovalsAreAppliedLastFirst)
{
    PackageParts parts;
    for (int i = 0; i < 8; ++i)
        parts.body += plain_text_paragraph("p" + std::to_string(i));
    parts.body += "<w:sectPr/>";
    // Removals listed in either order take out the blocks that stood at 2 and 5.
    for (bool ascending : { true, false }) {
        Laid laid(open_package(parts));
        auto& body = laid.model.document.body.children;
        body.erase(body.begin() + 5);
        body.erase(body.begin() + 2);
        BlockLocation const two { StoryKind::Body, {}, 0, 2 };
        BlockLocation const five { StoryKind::Body, {}, 0, 5 };
        laid.layout.edit_summary = EditSummary { ascending ? std::vector { two, five } : std::vector { five, two }, {}, {} };
        laid.frames();
        ASSERT_TRUE(laid.layout.package.paginated());
        EXPECT_EQ(body_texts(laid.layout.package.shaped()->framed), "[p0][p1][p3][p4][p6][p7]");
        std::string text;
        for (auto const& node : laid.layout.package.shaped()->sections.front().body)
            text += item_texts(*node.as_paragraph()).front();
        EXPECT_EQ(text, "p0p1p3p4p6p7");
    }
}

TEST(EditApplier, HeaderChangeIsFramedForEverySectionButNotShaped)
{
    PackageParts parts;
    parts.headers = { { "rH1", plain_text_paragraph("shared head") } };
    parts.body = plain_text_paragraph("one") + "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rH1\"/></w:sectPr></w:pPr></w:p>" + plain_text_paragraph("two")
        + "<w:sectPr/>";
    Laid laid(open_package(parts));
    ASSERT_EQ(laid.layout.package.shaped()->framed.sections.size(), 2u);
    auto const shaped_at = laid.layout.package.shaped()->shaped_at;
    auto const shaped_before = laid.shaped_dump();

    auto* header = story_elements(laid.model, Story::header_part("rH1"));
    ASSERT_TRUE(header);
    header->front() = paragraph_element("edited head");
    laid.layout.edit_summary = EditSummary { {}, {}, { BlockLocation { StoryKind::Header, "rH1", 0, 0 } } };
    laid.frames();

    auto const& shaped = *laid.layout.package.shaped();
    EXPECT_EQ(shaped.shaped_at, shaped_at);
    EXPECT_EQ(laid.shaped_dump(), shaped_before);
    // The second section inherits the header: both are framed anew.
    for (auto const& section : shaped.framed.sections) {
        ASSERT_TRUE(section.header_default);
        EXPECT_EQ(paragraph_text(*paragraphs_of(*section.header_default).front()), "edited head");
    }
    for (auto const& page : laid.layout.package.paginated()->pages) {
        ASSERT_TRUE(page.header);
        std::string text;
        for (auto const& node : *page.header)
            node.for_each_line([&](ShapedLine const& line) { text += line_text(line); });
        EXPECT_EQ(text.substr(0, 11), "edited head");
    }
}

TEST(EditApplier, SummaryUnderChangedFontsIsAppliedOnceInTheNextFrame)
{
    PackageParts parts;
    parts.body = plain_text_paragraph("before") + "<w:sectPr/>";
    Laid laid(open_package(parts));
    laid.model.document.body.children.front() = paragraph_element("after");
    laid.layout.edit_summary = EditSummary { {}, {}, { BlockLocation { StoryKind::Body, {}, 0, 0 } } };
    laid.context.fonts_changed = true;
    LayoutPackage::update(laid.context, laid.layout, laid.model, laid.canvas, 1.0f, 1.0f);
    ASSERT_TRUE(laid.layout.edit_summary);
    EXPECT_EQ(body_texts(laid.layout.package.shaped()->framed), "[before]");

    laid.frame();
    EXPECT_FALSE(laid.layout.edit_summary);
    ASSERT_EQ(laid.layout.package.stage(), LayoutStage::Paginated);
    EXPECT_EQ(body_texts(laid.layout.package.shaped()->framed), "[after]");
}

TEST(EditApplier, NoteReferencesAreFoundAtAnyDepth)
{
    auto body_of = [](std::string const& xml) {
        PackageParts parts;
        parts.body = xml + "<w:sectPr/>";
        return open_package(parts);
    };
    std::string const reference = "<w:p><w:r><w:footnoteReference w:id=\"5\"/></w:r></w:p>";
    std::string const cell_table = "<w:tbl><w:tr><w:tc>" + plain_text_paragraph("cell") + "</w:tc><w:tc>" + reference + "</w:tc></w:tr></w:tbl>";
    // The fourth top-level block, in the second section: section 1, index 3.
    auto in_cell = body_of(plain_text_paragraph("a") + "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>" + plain_text_paragraph("b") + cell_table);
    auto found = find_note_reference_path(in_cell.document.body.children, StoryKind::Footnote, 5);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->section_i, 1u);
    EXPECT_EQ(found->index, 3u);
    EXPECT_EQ(found->story, StoryKind::Body);
    EXPECT_FALSE(find_note_reference_path(in_cell.document.body.children, StoryKind::Footnote, 6));
    EXPECT_FALSE(find_note_reference_path(in_cell.document.body.children, StoryKind::Endnote, 5));
    EXPECT_FALSE(find_note_reference_path(in_cell.document.body.children, StoryKind::Body, 5));

    // Thirty tables deep, past the twenty levels of a cursor's path.
    std::string nested = reference;
    for (int i = 0; i < 30; ++i)
        nested = "<w:tbl><w:tr><w:tc>" + nested + "</w:tc></w:tr></w:tbl>";
    auto deep = body_of(plain_text_paragraph("a") + nested);
    found = find_note_reference_path(deep.document.body.children, StoryKind::Footnote, 5);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->index, 1u);
}

TEST(EditApplier, UnresolvableLocationsCutBackAndTheLayoutIsRebuilt)
{
    struct Case {
        char const* name;
        BlockLocation location;
        bool changed;
    };
    Case const cases[] = {
        { "body index out of range", { StoryKind::Body, {}, 0, 99 }, true },
        { "note id that is no number", { StoryKind::Footnote, "x", 0, 0 }, true },
        { "header part that does not exist", { StoryKind::Header, "rNone", 0, 0 }, true },
        { "header without an id", { StoryKind::Footer, {}, 0, 0 }, true },
        { "huge section and index", { StoryKind::Body, {}, UINT64_MAX, UINT64_MAX }, true },
    };
    PackageParts parts;
    parts.body = plain_text_paragraph("one") + plain_text_paragraph("two") + "<w:sectPr/>";
    for (auto const& c : cases) {
        Laid laid(open_package(parts));
        laid.model.document.body.children.front() = paragraph_element("edited");
        laid.layout.edit_summary = EditSummary { {}, {}, { c.location } };
        laid.frames();
        ASSERT_EQ(laid.layout.package.stage(), LayoutStage::Paginated) << c.name;
        // Whatever the summary said, the layout shows the model.
        EXPECT_EQ(body_texts(laid.layout.package.shaped()->framed), "[edited][two]") << c.name;
        EXPECT_TRUE(laid.canvas.has_pages()) << c.name;
    }
}

TEST(EditApplier, RestyledTableKeepsTheLabelsOfItsNumberedCells)
{
    PackageParts parts;
    parts.numbering = "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>"
                      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>";
    std::string const item = "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t>item</w:t></w:r></w:p>";
    parts.body = item + "<w:tbl><w:tr><w:tc>" + item + "</w:tc><w:tc>" + item + "</w:tc></w:tr></w:tbl>" + item + "<w:sectPr/>";
    Laid laid(open_package(parts));
    EXPECT_EQ(body_texts(laid.layout.package.shaped()->framed), "[1.\titem][2.\titem][3.\titem][4.\titem]");

    // Typing in the first cell restyles the table; the cells' paragraphs keep their labels.
    auto* cell = story_elements(laid.model, Story::body());
    auto& table = (*cell)[1];
    std::vector<docx::Element*> stack { &table };
    while (!stack.empty()) {
        auto* element = stack.back();
        stack.pop_back();
        if (auto* text = element->as<docx::T>()) {
            text->text = "typed";
            break;
        }
        if (auto* children = element->children_mut()) {
            for (size_t i = children->size(); i-- > 0;)
                stack.push_back(&(*children)[i]);
        }
    }
    laid.layout.edit_summary = EditSummary { {}, {}, { BlockLocation { StoryKind::Body, {}, 0, 1 } } };
    laid.frames();
    EXPECT_EQ(body_texts(laid.layout.package.shaped()->framed), "[1.\titem][2.\ttyped][3.\titem][4.\titem]");

    // A paragraph put in before the table renumbers the cells, which are listed as their table.
    auto& body = laid.model.document.body.children;
    body.insert(body.begin() + 1, docx::parse_fixed_element(item));
    laid.layout.edit_summary = EditSummary { {}, { BlockLocation { StoryKind::Body, {}, 0, 1 } }, {} };
    laid.frames();
    EXPECT_EQ(body_texts(laid.layout.package.shaped()->framed), "[1.\titem][2.\titem][3.\ttyped][4.\titem][5.\titem]");
}

TEST(EditApplier, EditsOfHeadersAndNotesLabelTheirListsAgain)
{
    PackageParts parts;
    parts.numbering = "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>"
                      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>";
    std::string const item = "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t>item</w:t></w:r></w:p>";
    parts.headers = { { "rH1", plain_text_paragraph("head") + item } };
    parts.footnotes = "<w:footnote w:id=\"1\">" + item + "</w:footnote><w:footnote w:id=\"2\">" + item + "</w:footnote>";
    parts.body = "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>"
                 "<w:p><w:r><w:t>b</w:t></w:r><w:r><w:footnoteReference w:id=\"2\"/></w:r></w:p>"
                 "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rH1\"/></w:sectPr>";
    Laid laid(open_package(parts));
    auto header_text = [&] {
        std::string text;
        for (auto const* paragraph : paragraphs_of(*laid.layout.package.shaped()->framed.sections.front().header_default))
            text += "[" + paragraph_text(*paragraph) + "]";
        return text;
    };
    auto note_texts = [&] {
        std::string text;
        for (auto const* paragraph : paragraphs_of(laid.layout.package.shaped()->framed.sections.front().body)) {
            for (auto const& note : paragraph->footnotes()) {
                for (auto const* inner : paragraphs_of(note.blocks))
                    text += "[" + paragraph_text(*inner) + "]";
            }
        }
        return text;
    };
    EXPECT_EQ(header_text(), "[head][1.\titem]");
    EXPECT_EQ(note_texts(), "[1.\titem][2.\titem]");

    // The header's first paragraph becomes a list item: the one after it is the second.
    story_elements(laid.model, Story::header_part("rH1"))->front() = docx::parse_fixed_element(item);
    laid.layout.edit_summary = EditSummary { {}, {}, { BlockLocation { StoryKind::Header, "rH1", 0, 0 } } };
    laid.frames();
    EXPECT_EQ(header_text(), "[1.\titem][2.\titem]");

    // The first footnote gains an item: the second footnote's item, in a block not edited,
    // follows on as the third.
    auto* note = story_elements(laid.model, Story::footnote(1));
    ASSERT_TRUE(note);
    note->push_back(docx::parse_fixed_element(item));
    laid.layout.edit_summary = EditSummary { {}, {}, { BlockLocation { StoryKind::Footnote, "1", 0, 0 } } };
    laid.frames();
    EXPECT_EQ(note_texts(), "[1.\titem][2.\titem][3.\titem]");
}

TEST(EditApplier, BodiesBeyondSixteenBitIndicesArePatched)
{
    PackageParts parts;
    for (int i = 0; i < 70000; ++i)
        parts.body += "<w:p/>";
    parts.body += "<w:sectPr/>";
    auto document = open_package(parts);
    LayoutContext context = builtin_font_context();
    DocumentLayout layout;
    Styled styled = StylePass::apply(document);
    layout.package.set_styled(std::move(styled));
    layout.package.set_numbered({});
    auto framed = Framer::frame(*layout.package.numbered(), context, false, 16);
    layout.package.set_framed(std::move(framed.sections), framed.even_and_odd_headers);

    document.document.body.children[66000] = paragraph_element("far down");
    PageCollector canvas;
    EXPECT_EQ(EditApplier::apply(context, layout, document, EditSummary { {}, {}, { BlockLocation { StoryKind::Body, {}, 0, 66000 } } }, canvas, 16, font_set_key(1)), EditOutcome::Applied);
    ASSERT_EQ(layout.package.stage(), LayoutStage::Framed);
    auto const& body = layout.package.framed()->sections.front().body;
    ASSERT_EQ(body.size(), 70000u);
    EXPECT_EQ(paragraph_text(*body[66000].as_paragraph()), "far down");
}

namespace {

// A paragraph of the large edit below: items of two lists (the first with three levels, its
// deeper levels restarting), a paragraph style that numbers and formats, direct run
// formatting, a footnote reference every 50th, and a field that opens in one paragraph and
// closes three later, across the place where one framer's run of blocks ends and the next
// begins.
std::string large_edit_paragraph(size_t n)
{
    std::string properties;
    if (n % 11 == 0)
        properties = "<w:pStyle w:val=\"Clause\"/>";
    else if (n % 3 == 0)
        properties = "<w:numPr><w:ilvl w:val=\"" + std::to_string(n % 9 == 0 ? 0 : n % 2 == 0 ? 1 : 2) + "\"/><w:numId w:val=\"1\"/></w:numPr>";
    else if (n % 5 == 0)
        properties = "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"2\"/></w:numPr>";
    std::string runs = "<w:r>" + std::string(n % 4 == 0 ? "<w:rPr><w:b/><w:sz w:val=\"28\"/></w:rPr>" : n % 7 == 0 ? "<w:rPr><w:i/><w:color w:val=\"C00000\"/></w:rPr>" : "")
        + "<w:t xml:space=\"preserve\">Line " + std::to_string(n) + " of the schedule, with enough words to fill a line or two of the page. </w:t></w:r>";
    if (n % 50 == 17 || n == 62 || n == 63)
        runs += "<w:r><w:footnoteReference w:id=\"" + std::to_string(n) + "\"/></w:r>";
    if (n == 61)
        runs += "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> TOC </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>Contents</w:t></w:r>";
    if (n == 64)
        runs += "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    return "<w:p><w:pPr>" + properties + "</w:pPr>" + runs + "</w:p>";
}

}

// A paste of 1,500 paragraphs into a numbered, styled document with notes, patched with the
// blocks styled and framed apart on four threads: the stages and pages are those of the same
// patch on one thread and those of a whole layout, and nearly every block went in as framed
// apart (those after the notes and the open field were framed again where they meet them).
TEST(EditApplier, ALargeEditStyledAndFramedOnSeveralThreadsEqualsOneThreadsAndAWholeLayout)
{
    PackageParts parts;
    parts.numbering = "<w:abstractNum w:abstractNumId=\"1\">"
                      "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl>"
                      "<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"lowerLetter\"/><w:lvlText w:val=\"(%2)\"/></w:lvl>"
                      "<w:lvl w:ilvl=\"2\"><w:start w:val=\"1\"/><w:numFmt w:val=\"lowerRoman\"/><w:lvlText w:val=\"%1.%2.%3\"/><w:lvlRestart w:val=\"1\"/></w:lvl></w:abstractNum>"
                      "<w:abstractNum w:abstractNumId=\"2\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"upperRoman\"/><w:lvlText w:val=\"%1)\"/></w:lvl></w:abstractNum>"
                      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num><w:num w:numId=\"2\"><w:abstractNumId w:val=\"2\"/></w:num>";
    parts.styles = "<w:style w:type=\"paragraph\" w:styleId=\"Clause\"><w:name w:val=\"Clause\"/><w:pPr><w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"1\"/></w:numPr><w:spacing w:before=\"240\"/></w:pPr><w:rPr><w:b/><w:caps/></w:rPr></w:style>";
    constexpr size_t pasted = 1'500;
    for (size_t n = 0; n < pasted; ++n) {
        if (n % 50 == 17 || n == 62 || n == 63)
            parts.footnotes += "<w:footnote w:id=\"" + std::to_string(n) + "\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> Note " + std::to_string(n) + ".</w:t></w:r></w:p></w:footnote>";
    }
    for (size_t n = 0; n < 8; ++n)
        parts.body += large_edit_paragraph(1'000'000 + n * 3);
    parts.body += "<w:sectPr/>";

    std::string last_pages;
    std::string last_framed;
    for (size_t threads : { 1, 4 }) {
        SCOPED_TRACE(threads);
        Laid laid(open_package(parts));
        ASSERT_TRUE(laid.canvas.has_pages());
        laid.context.shaping_threads = threads;
        // Paragraphs put in after the fourth block, which changes too.
        auto& body = laid.model.document.body.children;
        for (size_t n = 0; n < pasted; ++n)
            body.insert(body.begin() + static_cast<std::ptrdiff_t>(4 + n), docx::parse_fixed_element(large_edit_paragraph(n)));
        std::vector<BlockLocation> inserted;
        for (uint64_t n = 0; n < pasted; ++n)
            inserted.push_back(BlockLocation { StoryKind::Body, {}, 0, 4 + n });
        laid.layout.edit_summary = EditSummary { {}, inserted, { BlockLocation { StoryKind::Body, {}, 0, 3 } } };
        laid.frames();
        ASSERT_EQ(laid.layout.edit_kept, LayoutStage::Shaped) << "the stages were built again instead of patched";
        ASSERT_TRUE(laid.canvas.has_pages());
        if (threads > 1) {
            EXPECT_GT(laid.layout.blocks_styled_apart, pasted - 10);
            EXPECT_GT(laid.layout.blocks_framed_apart, pasted - 400) << "blocks framed again in place";
        } else {
            EXPECT_EQ(laid.layout.blocks_styled_apart, 0u);
            EXPECT_EQ(laid.layout.blocks_framed_apart, 0u);
        }
        auto const* shaped = laid.layout.package.shaped();
        ASSERT_TRUE(shaped);
        auto const framed = FramedDump::dump(shaped->framed.sections, shaped->framed.even_and_odd_headers);
        auto const shown = laid.pages_dump();
        // Labels and notes numbered across the runs of blocks.
        EXPECT_NE(shown.find("(b)"), std::string::npos);
        EXPECT_NE(shown.find("XX)"), std::string::npos);
        EXPECT_NE(shown.find("Note 1467."), std::string::npos);

        Laid whole(laid.model.clone());
        ASSERT_TRUE(whole.canvas.has_pages());
        auto const* whole_shaped = whole.layout.package.shaped();
        EXPECT_EQ(framed, FramedDump::dump(whole_shaped->framed.sections, whole_shaped->framed.even_and_odd_headers));
        EXPECT_EQ(LayoutDump::dump(shaped->sections), LayoutDump::dump(whole_shaped->sections));
        EXPECT_EQ(shown, whole.pages_dump());
        if (!last_pages.empty()) {
            EXPECT_EQ(shown, last_pages);
            EXPECT_EQ(framed, last_framed);
        }
        last_pages = shown;
        last_framed = framed;
    }
}

namespace {

std::string plain_block_xml(std::string const& text)
{
    return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// Blocks taken out (their indices as they stood, last first), then put in from `at`, then one
// replaced, as the editor tells such an edit.
struct BodyEdit {
    std::vector<uint64_t> removed;
    std::vector<std::string> inserted;
    uint64_t at { 0 };
    std::optional<std::pair<uint64_t, std::string>> changed {};
};

// Makes the edit in the model, hands its summary to the layout and lets the frames patch it.
void edit_body(Laid& laid, BodyEdit const& edit)
{
    auto& body = laid.model.document.body.children;
    EditSummary summary;
    for (uint64_t index : edit.removed) {
        body.erase(body.begin() + static_cast<std::ptrdiff_t>(index));
        summary.removed.push_back(BlockLocation { StoryKind::Body, {}, 0, index });
    }
    for (size_t k = 0; k < edit.inserted.size(); ++k) {
        body.insert(body.begin() + static_cast<std::ptrdiff_t>(edit.at + k), docx::parse_fixed_element(edit.inserted[k]));
        summary.inserted.push_back(BlockLocation { StoryKind::Body, {}, 0, edit.at + k });
    }
    if (edit.changed) {
        body[edit.changed->first] = docx::parse_fixed_element(edit.changed->second);
        summary.changed.push_back(BlockLocation { StoryKind::Body, {}, 0, edit.changed->first });
    }
    laid.layout.edit_summary = std::move(summary);
    laid.frames();
}

struct BodyStep {
    char const* name;
    BodyEdit edit;
};

// The patched layout's pages, framed and shaped stages are a whole layout's of its model.
void expect_whole_layouts(Laid const& laid)
{
    ASSERT_TRUE(laid.canvas.has_pages());
    Laid whole(laid.model.clone());
    EXPECT_EQ(laid.pages_dump(), whole.pages_dump());
    auto const* shaped = laid.layout.package.shaped();
    auto const* whole_shaped = whole.layout.package.shaped();
    ASSERT_TRUE(shaped && whole_shaped);
    EXPECT_EQ(FramedDump::dump(shaped->framed.sections, shaped->framed.even_and_odd_headers), FramedDump::dump(whole_shaped->framed.sections, whole_shaped->framed.even_and_odd_headers));
    EXPECT_EQ(LayoutDump::dump(shaped->sections), LayoutDump::dump(whole_shaped->sections));
}

}

// Blocks put in or taken out of a numbered document number the labels through the body again
// only when one holds a numbered paragraph (by its own properties or its style's): plain ones
// leave every label as it was. Each step's pages are those of a whole layout.
TEST(EditApplier, PlainBlocksPutInOrTakenOutLeaveTheLabelsUnnumbered)
{
    PackageParts parts;
    parts.numbering = "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>"
                      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>";
    parts.styles = "<w:style w:type=\"paragraph\" w:styleId=\"Clause\"><w:name w:val=\"Clause\"/><w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr></w:style>";
    auto numbered = [](std::string const& text) { return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>"; };
    auto styled = [](std::string const& text) { return "<w:p><w:pPr><w:pStyle w:val=\"Clause\"/></w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>"; };
    auto const plain = plain_block_xml;
    parts.body = numbered("Alpha") + plain("Between") + numbered("Gamma") + plain("After") + numbered("Epsilon") + "<w:sectPr/>";
    Laid laid(open_package(parts));
    ASSERT_TRUE(laid.canvas.has_pages());
    struct Step {
        char const* name;
        BodyEdit edit;
        bool relabels;
        // The last paragraph's label after it.
        char const* label;
    };
    Step const steps[] = {
        { "a plain paragraph put in", { {}, { plain("New plain") }, 2 }, false, "3." },
        { "a numbered one put in", { {}, { numbered("New numbered") }, 1 }, true, "4." },
        { "a plain one taken out", { { 3 } }, false, "4." },
        { "a numbered one taken out", { { 1 } }, true, "3." },
        { "one numbered by its style put in", { {}, { styled("By style") }, 0 }, true, "3." },
    };
    for (auto const& step : steps) {
        SCOPED_TRACE(step.name);
        uint64_t const relabels = laid.layout.body_relabels;
        edit_body(laid, step.edit);
        ASSERT_EQ(laid.layout.edit_kept, LayoutStage::Shaped) << "the stages were built again instead of patched";
        EXPECT_EQ(laid.layout.body_relabels, relabels + (step.relabels ? 1 : 0));
        auto const shown = laid.pages_dump();
        EXPECT_NE(shown.find(std::string("\"") + step.label + "\\tEpsilon\""), std::string::npos) << "the last label";
        expect_whole_layouts(laid);
    }
}

// Blocks put in or taken out before, between and after the ends of sections of different
// page sizes: each block stays in its section, as a whole layout places it, without the
// sections read again from every block (a block that ends a section is read again).
TEST(EditApplier, BlocksPutInOrTakenOutKeepTheOthersInTheirSections)
{
    auto const plain = plain_block_xml;
    auto section_end = [](std::string const& text, int width) {
        return "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"" + std::to_string(width) + "\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\"/></w:sectPr></w:pPr><w:r><w:t>"
            + text + "</w:t></w:r></w:p>";
    };
    PackageParts parts;
    parts.body = plain("One") + section_end("Ends the first", 10000) + plain("Three") + plain("Four") + section_end("Ends the second", 14000) + plain("Six") + "<w:sectPr/>";
    Laid laid(open_package(parts));
    ASSERT_TRUE(laid.canvas.has_pages());
    BodyStep const steps[] = {
        { "one put in first", { {}, { plain("New first") }, 0 } },
        { "two put in before the first end", { {}, { plain("A"), plain("B") }, 2 } },
        { "one put in after it", { {}, { plain("After the end") }, 5 } },
        { "two taken out of the second section", { { 6, 5 } } },
        { "one taken out of the first", { { 1 } } },
        { "one put in last", { {}, { plain("Last") }, 7 } },
        { "a section's end put in", { {}, { section_end("Ends a new one", 12000) }, 1 } },
    };
    for (auto const& step : steps) {
        SCOPED_TRACE(step.name);
        edit_body(laid, step.edit);
        // A new section is laid out from its framing on.
        if (std::string_view(step.name) != "a section's end put in") {
            EXPECT_EQ(laid.layout.edit_kept, LayoutStage::Shaped) << "the stages were built again instead of patched";
        }
        expect_whole_layouts(laid);
    }
}

// Blocks put in or taken out, with notes or without, alone or beside a changed block whose
// note goes: the notes after them are numbered as a whole layout numbers them.
TEST(EditApplier, BlocksPutInOrTakenOutNumberTheNotesAfterThemAsAWholeLayout)
{
    auto const plain = plain_block_xml;
    auto noted = [](std::string const& text, int id) {
        return "<w:p><w:r><w:t>" + text + "</w:t></w:r><w:r><w:footnoteReference w:id=\"" + std::to_string(id) + "\"/></w:r></w:p>";
    };
    PackageParts parts;
    for (int id = 1; id <= 6; ++id)
        parts.footnotes += "<w:footnote w:id=\"" + std::to_string(id) + "\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> Note text " + std::to_string(id) + ".</w:t></w:r></w:p></w:footnote>";
    parts.body = plain("Zero") + noted("First noted", 1) + plain("Two") + noted("Second noted", 2) + plain("Four") + noted("Third noted", 3) + "<w:sectPr/>";
    Laid laid(open_package(parts));
    ASSERT_TRUE(laid.canvas.has_pages());
    BodyStep const steps[] = {
        { "a plain block put in before the notes", { {}, { plain("New plain") }, 0 } },
        { "a noted block put in among them", { {}, { noted("New noted", 4) }, 3 } },
        { "a plain block taken out", { { 1 } } },
        { "a noted block taken out", { { 2 } } },
        { "a plain block put in as a noted one loses its note", { {}, { plain("Beside") }, 0, std::pair<uint64_t, std::string> { 4, plain("Second, its note gone") } } },
        { "two noted blocks put in last", { {}, { noted("Fifth noted", 5), noted("Sixth noted", 6) }, 7 } },
    };
    for (auto const& step : steps) {
        SCOPED_TRACE(step.name);
        edit_body(laid, step.edit);
        expect_whole_layouts(laid);
    }
}

namespace {

// A paragraph of `label` and a complex field of `instruction` with the result "1".
std::string field_result_paragraph(std::string const& label, std::string const& instruction)
{
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + label + "</w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> "
        + instruction + " </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
}

std::string page_of_its_own(size_t n)
{
    return "<w:p><w:r><w:t>Page text " + std::to_string(n) + "</w:t><w:br w:type=\"page\"/></w:r></w:p>";
}

}

// A paste that adds pages under a header showing the page number and a footer showing the
// page count: every page's header and footer are laid out again for the new count (many pages
// on several threads), and the pages are those of a whole layout, whatever the threads.
TEST(EditApplier, APasteThatAddsPagesGivesEveryPageTheCountOfAWholeLayout)
{
    PackageParts parts;
    constexpr size_t pages_before = 90;
    constexpr size_t pasted = 120;
    for (size_t n = 0; n < pages_before; ++n)
        parts.body += page_of_its_own(n);
    parts.body += "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/><w:footerReference w:type=\"default\" r:id=\"rIdF\"/></w:sectPr>";
    parts.headers = { { "rIdH", field_result_paragraph("Agreement, page ", "PAGE") } };
    parts.footers = { { "rIdF", field_result_paragraph("Pages: ", "NUMPAGES") } };

    std::string last_pages;
    for (size_t threads : { 1, 4 }) {
        SCOPED_TRACE(threads);
        Laid laid(open_package(parts));
        ASSERT_EQ(laid.canvas.pages.size(), pages_before);
        laid.context.shaping_threads = threads;
        uint64_t const relaid_before = laid.layout.pages_relaid;
        auto& body = laid.model.document.body.children;
        std::vector<BlockLocation> inserted;
        for (size_t n = 0; n < pasted; ++n) {
            body.insert(body.begin() + static_cast<std::ptrdiff_t>(45 + n), docx::parse_fixed_element(page_of_its_own(1'000 + n)));
            inserted.push_back(BlockLocation { StoryKind::Body, {}, 0, 45 + n });
        }
        laid.layout.edit_summary = EditSummary { {}, inserted, {} };
        laid.frames();
        ASSERT_EQ(laid.layout.edit_kept, LayoutStage::Shaped) << "the stages were built again instead of patched";
        size_t const count = pages_before + pasted;
        ASSERT_EQ(laid.canvas.pages.size(), count);
        EXPECT_EQ(laid.layout.pages_relaid - relaid_before, count) << "the pages were not laid out again for their headers and footers alone";
        auto const shown = laid.pages_dump();
        EXPECT_NE(shown.find("Pages: " + std::to_string(count)), std::string::npos);
        EXPECT_EQ(shown.find("Pages: " + std::to_string(pages_before)), std::string::npos) << "a page kept the count of before";

        Laid whole(laid.model.clone());
        ASSERT_EQ(whole.canvas.pages.size(), count);
        EXPECT_EQ(shown, whole.pages_dump());
        if (!last_pages.empty()) {
            EXPECT_EQ(shown, last_pages);
        }
        last_pages = shown;
    }
}

// Paragraphs of the same runs and lengths hold one list of framed sections; a key typed in one
// gives that paragraph a list of its own and leaves the others' as they were, shared.
TEST(EditApplier, EqualParagraphsShareTheirSectionsAndAnEditChangesOnlyItsOwn)
{
    PackageParts parts;
    for (int n = 0; n < 3; ++n)
        parts.body += plain_text_paragraph("Same");
    parts.body += "<w:p><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr><w:r><w:t>Same</w:t></w:r></w:p><w:sectPr/>";
    Laid laid(open_package(parts));
    ASSERT_TRUE(laid.canvas.has_pages());
    auto sections_of = [&](size_t index) -> TextSections const& {
        auto const& body = laid.layout.package.framed()->sections.at(0).body;
        return body.at(index).as_paragraph()->segments.at(0).sections;
    };
    ASSERT_EQ(sections_of(0).size(), 2u);
    EXPECT_TRUE(sections_of(0).shares_with(sections_of(1)));
    EXPECT_TRUE(sections_of(0).shares_with(sections_of(2)));
    // The hanging indent moves the first section: the fourth paragraph's list is not the others'.
    EXPECT_FALSE(sections_of(0).shares_with(sections_of(3)));
    EXPECT_NE(sections_of(3).front().leading_space, 0.0f);

    laid.model.document.body.children[1] = paragraph_element("Samer");
    laid.layout.edit_summary = EditSummary { {}, {}, { BlockLocation { StoryKind::Body, {}, 0, 1 } } };
    laid.frames();
    ASSERT_EQ(laid.layout.edit_kept, LayoutStage::Shaped);
    EXPECT_EQ(body_texts(*laid.layout.package.framed()), "[Same][Samer][Same][Same]");
    EXPECT_FALSE(sections_of(1).shares_with(sections_of(0)));
    EXPECT_EQ(sections_of(1).front().byte_end, 5u);
    EXPECT_TRUE(sections_of(0).shares_with(sections_of(2)));
    for (size_t index : { 0u, 2u }) {
        EXPECT_EQ(sections_of(index).front().byte_start, 0u);
        EXPECT_EQ(sections_of(index).front().byte_end, 4u);
        EXPECT_EQ(sections_of(index).back().byte_start, 4u);
    }
}

// Once framed, the styled copy lets the content of its paragraphs of plain runs go: the framed
// stage shows them, and a whole framing styles them again from the model. A list item keeps
// its properties, which its label and the counters read; the paragraphs whose content other
// passes read (a note's reference, a section's end, a table's) keep theirs.
TEST(EditApplier, PlainParagraphsLetTheirStyledContentGoAndAWholeFramingStylesThemAgain)
{
    PackageParts parts;
    parts.numbering = "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>"
                      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>";
    parts.footnotes = "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p/></w:footnote><w:footnote w:id=\"1\"><w:p><w:r><w:t>note</w:t></w:r></w:p></w:footnote>";
    auto plain = [](std::string const& text) {
        return "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"b\"/><w:r><w:rPr><w:b/></w:rPr><w:t>" + text + "</w:t></w:r><w:bookmarkEnd w:id=\"0\"/><w:proofErr w:type=\"spellStart\"/>"
            "<w:hyperlink w:anchor=\"b\"><w:r><w:tab/><w:t>plain</w:t><w:br/></w:r></w:hyperlink></w:p>";
    };
    auto item = [](std::string const& text) { return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>"; };
    std::string const noted = "<w:p><w:r><w:t>noted</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>";
    std::string const section_end = "<w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>end</w:t></w:r></w:p>";
    std::string const table = "<w:tbl><w:tr><w:tc>" + plain("cell") + "</w:tc></w:tr></w:tbl>";
    // Hyperlinks nest no deeper than one in a paragraph let go.
    std::string const nested = "<w:p><w:hyperlink w:anchor=\"b\"><w:hyperlink w:anchor=\"b\"><w:r><w:t>deep</w:t></w:r></w:hyperlink></w:hyperlink></w:p>";
    parts.body = plain("one") + item("first") + noted + plain("two") + section_end + table + item("second") + plain("three") + nested + "<w:sectPr/>";
    Laid laid(open_package(parts));
    ASSERT_EQ(laid.layout.package.stage(), LayoutStage::Paginated);
    EXPECT_EQ(body_texts(laid.layout.package.shaped()->framed), "[one\tplain\n][1.\tfirst][noted1][two\tplain\n][end][cell\tplain\n][2.\tsecond][three\tplain\n][deep]");
    auto let_go = [&] {
        std::string marks;
        for (auto const& block : laid.layout.package.styled()->document.document.body.children) {
            auto const* paragraph = block.as<docx::P>();
            marks.push_back(!paragraph ? 't' : paragraph->content_let_go() ? (paragraph->children.empty() ? '-' : '?') : 'p');
        }
        return marks;
    };
    EXPECT_EQ(let_go(), "--p-pt--p");
    std::string const shaped = laid.shaped_dump();

    // Framed whole again, from the copy: the same blocks, let go again.
    laid.layout.package.invalidate_framed();
    laid.frames();
    ASSERT_EQ(laid.layout.package.stage(), LayoutStage::Paginated);
    EXPECT_EQ(laid.shaped_dump(), shaped);
    EXPECT_EQ(let_go(), "--p-pt--p");
    // Labelled again from the copy, as a zoom does.
    laid.layout.package.invalidate_numbered();
    laid.frames();
    EXPECT_EQ(laid.shaped_dump(), shaped);

    // An edit of one: styled and framed from the model, then let go.
    auto& model_body = laid.model.document.body.children;
    model_body[3] = paragraph_element("edited");
    laid.layout.edit_summary = EditSummary { {}, {}, { BlockLocation { StoryKind::Body, {}, 0, 3 } } };
    laid.frames();
    std::string const edited = "[one\tplain\n][1.\tfirst][noted1][edited][end][cell\tplain\n][2.\tsecond][three\tplain\n][deep]";
    EXPECT_EQ(body_texts(laid.layout.package.shaped()->framed), edited);
    EXPECT_EQ(let_go(), "--p-pt--p");
    laid.layout.package.invalidate_framed();
    laid.frames();
    EXPECT_EQ(body_texts(laid.layout.package.shaped()->framed), edited);

    // A list item put in before the others: their labels count on from the properties they kept.
    model_body.insert(model_body.begin(), docx::parse_fixed_element(item("new")));
    laid.layout.edit_summary = EditSummary { {}, { BlockLocation { StoryKind::Body, {}, 0, 0 } }, {} };
    laid.frames();
    std::string const relabelled = "[1.\tnew][one\tplain\n][2.\tfirst][noted1][edited][end][cell\tplain\n][3.\tsecond][three\tplain\n][deep]";
    EXPECT_EQ(body_texts(laid.layout.package.shaped()->framed), relabelled);
    EXPECT_EQ(let_go(), "---p-pt--p");

    // A model changed behind the layout's back no longer holds the blocks the copy let go
    // where they stood: the copy is styled whole again rather than framed from other blocks.
    model_body.insert(model_body.begin(), paragraph_element("put in"));
    laid.layout.package.invalidate_framed();
    laid.frames();
    ASSERT_EQ(laid.layout.package.stage(), LayoutStage::Paginated);
    EXPECT_EQ(body_texts(laid.layout.package.shaped()->framed), "[put in]" + relabelled);
    EXPECT_EQ(let_go(), "----p-pt--p");
}

// A paragraph framed again after an edit shares the format record its neighbours share when its
// format stays theirs, in the body and in a table's cell; one given a format of its own does not.
TEST(EditApplier, AnEditedParagraphSharesTheFormatOfItsNeighbours)
{
    auto cell_of = [](std::string const& text) { return "<w:tc><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p><w:p><w:r><w:t>more</w:t></w:r></w:p></w:tc>"; };
    PackageParts parts;
    for (int n = 0; n < 3; ++n)
        parts.body += plain_text_paragraph("Same");
    parts.body += "<w:tbl><w:tblGrid><w:gridCol w:w=\"4000\"/></w:tblGrid><w:tr>" + cell_of("cell") + "</w:tr></w:tbl>";
    parts.body += plain_text_paragraph("After") + "<w:sectPr/>";
    Laid laid(open_package(parts));
    ASSERT_TRUE(laid.canvas.has_pages());
    auto paragraph_at = [&](size_t index) -> FramedParagraph const& { return *laid.layout.package.framed()->sections.at(0).body.at(index).as_paragraph(); };
    auto cell_paragraph = [&](size_t index) {
        std::vector<FramedParagraph const*> paragraphs;
        laid.layout.package.framed()->sections.at(0).body.at(3).for_each_paragraph([&](FramedParagraph const& paragraph) { paragraphs.push_back(&paragraph); });
        return paragraphs.at(index);
    };
    ASSERT_TRUE(paragraph_at(0).format_held);
    ASSERT_EQ(paragraph_at(0).format_held, paragraph_at(2).format_held);
    ASSERT_EQ(cell_paragraph(0)->format_held, cell_paragraph(1)->format_held);

    laid.model.document.body.children[1] = paragraph_element("Samer");
    laid.layout.edit_summary = EditSummary { {}, {}, { BlockLocation { StoryKind::Body, {}, 0, 1 } } };
    laid.frames();
    ASSERT_EQ(laid.layout.edit_kept, LayoutStage::Shaped);
    ASSERT_EQ(body_texts(*laid.layout.package.framed()).substr(0, 19), "[Same][Samer][Same]");
    EXPECT_EQ(paragraph_at(1).format_held, paragraph_at(0).format_held);
    EXPECT_EQ(paragraph_at(1).format_held, paragraph_at(2).format_held);

    // A paragraph of a cell, framed again on its own.
    auto& cell = laid.model.document.body.children[3].children_mut()->at(1).children_mut()->at(0);
    cell.children_mut()->at(0) = paragraph_element("celled");
    laid.layout.edit_summary = EditSummary { {}, {}, { BlockLocation { StoryKind::Body, {}, 0, 3, { 1, 0, 0 } } } };
    laid.frames();
    EXPECT_EQ(cell_paragraph(0)->segments.at(0).text.substr(0, 6), "celled");
    EXPECT_EQ(cell_paragraph(0)->format_held, cell_paragraph(1)->format_held);

    // Centred, the paragraph takes a format of its own.
    laid.model.document.body.children[1] = docx::parse_fixed_element("<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>Samer</w:t></w:r></w:p>");
    laid.layout.edit_summary = EditSummary { {}, {}, { BlockLocation { StoryKind::Body, {}, 0, 1 } } };
    laid.frames();
    EXPECT_FALSE(paragraph_at(1).format_held == paragraph_at(0).format_held);
    EXPECT_EQ(paragraph_at(2).format_held, paragraph_at(0).format_held);
}
