#include "DocBuilder.h"
#include "DocTestSupport.h"
#include "doc/DocReader.h"
#include "doc/DocxRecords.h"
#include "doc/ModelDump.h"
#include "doc/Sections.h"
#include "doc/StoryFinish.h"
#include "doc/StoryHelpers.h"
#include "docx/core/PartReader.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::doc;
using namespace quarvel::doc::test;

namespace {

std::string texts(DocStory const& paragraphs)
{
    return paragraphs.empty() ? "none" : story_text(paragraphs);
}

// A section table of the given sections (end CP and SEPX offset each).
Bytes section_table(std::vector<std::pair<uint32_t, uint32_t>> const& sections)
{
    Bytes plex;
    append32(plex, 0);
    for (auto [end, sepx] : sections)
        append32(plex, end);
    for (auto [end, sepx] : sections) {
        append16(plex, 0);
        append32(plex, sepx);
        append16(plex, 0);
        append32(plex, 0);
    }
    return plex;
}

}

TEST(Sections, TableAndPageSetup)
{
    // SEPX at 8: page width, left margin, top margin -1440, title page; at 40: truncated.
    Bytes word(64, 0);
    Bytes sepx = sprms({ { 0xB01F, { 0x2E, 0x2E } }, { 0xB021, { 0xA0, 0x05 } }, { 0x9023, { 0x60, 0xFA } }, { 0x300A, { 1 } }, { 0x3012, { 0 } } });
    put16(word, 8, static_cast<uint16_t>(sepx.size()));
    std::copy(sepx.begin(), sepx.end(), word.begin() + 10);
    put16(word, 40, 30);
    Bytes table = section_table({ { 5, 8 }, { 9, 0xFFFFFFFF }, { 12, 40 } });
    auto sections = read_sections(table, FcLcb { 0, static_cast<uint32_t>(table.size()) }, word);
    ASSERT_EQ(sections.size(), 3u);
    DocSection expected;
    expected.end_cp = 5;
    expected.page_width = 0x2E2E;
    expected.margin_left = 1440;
    expected.margin_top = -1440;
    expected.title_page = true;
    EXPECT_EQ(sections[0], expected);
    // No SEPX, and one that does not fit the stream: the defaults.
    DocSection defaults;
    defaults.end_cp = 9;
    EXPECT_EQ(sections[1], defaults);
    defaults.end_cp = 12;
    EXPECT_EQ(sections[2], defaults);

    // No table, a table of less than one section, one outside the stream: one default section.
    for (FcLcb missing : { FcLcb { 0, 0 }, FcLcb { 0, 19 }, FcLcb { 8, static_cast<uint32_t>(table.size()) } }) {
        auto one = read_sections(table, missing, word);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0], DocSection {});
        EXPECT_EQ(one[0].end_cp, DocSection::unknown_end);
    }
}

TEST(StoryHelpers, CopiesTextsAndTextBoxes)
{
    std::vector<DocStory> stories;
    stories.push_back(story_of({ "a", "b" }));
    DocStory copy = copy_story(stories, 0);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_NE(copy[0].as<docx::P>()->block_id, stories[0][0].as<docx::P>()->block_id);
    EXPECT_EQ(story_text(copy), "a\nb\n");
    EXPECT_TRUE(copy_story(stories, 1).empty());

    EXPECT_TRUE(same_story_text(story_of({ "AB" }), story_of({ "AB" })));
    EXPECT_FALSE(same_story_text(story_of({ "AB" }), story_of({ "A", "B" })));
    EXPECT_TRUE(same_story_text(story_of({}), story_of({ "" })));
    EXPECT_TRUE(same_story_text(story_of({}), story_of({})));
    // Formatting plays no part.
    DocStory bold;
    bold.push_back(docx::parse_fixed_element("<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>x</w:t></w:r></w:p>"));
    EXPECT_TRUE(same_story_text(bold, story_of({ "x" })));

    EXPECT_EQ(capitalize_first("normal"), "Normal");
    EXPECT_EQ(capitalize_first("1st"), "1st");
    EXPECT_EQ(capitalize_first("ß"), "SS");

    std::vector<docx::P> body = paragraphs_of({ "anchor" });
    DocStory box = story_of({ "one", "two" });
    ASSERT_TRUE(attach_textbox(body, 0, box, 9000));
    EXPECT_TRUE(box.empty());
    EXPECT_EQ(docx::write_element_to_string(body[0].children.back()),
        "<w:r><w:pict><v:shape style=\"width:450.00pt;height:1pt\"><v:textbox style=\"mso-fit-shape-to-text:t\"><w:txbxContent>"
        "<w:p><w:r><w:t>one</w:t></w:r></w:p><w:p><w:r><w:t>two</w:t></w:r></w:p></w:txbxContent></v:textbox></v:shape></w:pict></w:r>");
    // Taken already, empty paragraphs only, an anchor past the story: nothing is attached.
    EXPECT_FALSE(attach_textbox(body, 0, box, 9000));
    DocStory blank = story_of({ "", "" });
    EXPECT_FALSE(attach_textbox(body, 0, blank, 9000));
    DocStory late = story_of({ "x" });
    EXPECT_FALSE(attach_textbox(body, 1, late, 9000));
    EXPECT_EQ(body[0].children.size(), 2u);

    DocSection section;
    EXPECT_EQ(text_width(section), 12240u - 3600u);
    section.margin_left = 7000;
    section.margin_right = 7000;
    EXPECT_EQ(text_width(section), 12240u);
}

TEST(StoryFinish, HeaderStoriesAreTrimmed)
{
    // Six separator stories, then one section's six: even header, default header, even
    // footer, default footer (no characters), first header, first footer.
    auto make = [] {
        std::vector<DocStory> headers(12);
        for (size_t i = 0; i < 6; ++i)
            headers[i] = story_of({ "", "" });
        headers[6] = story_of({ "" });
        headers[7] = story_of({ "", "" });
        headers[8] = story_of({ "foot", "" });
        headers[9] = story_of({ "" });
        headers[10] = story_of({ "" });
        headers[11] = story_of({ "" });
        return headers;
    };
    std::vector<uint32_t> not_full = { 0, 0, 0, 0, 0, 0, 0, 1, 2, 7, 7, 8, 9 };
    std::vector<DocStory> headers = make();
    trim_header_stories(headers, not_full, 1);
    std::vector<std::string> out;
    for (auto const& h : headers)
        out.push_back(texts(h));
    // The separators go; an even header of one empty paragraph goes; the default header with
    // a character of its own keeps one empty paragraph (an empty header), the default footer
    // without one keeps none.
    EXPECT_EQ(out, (std::vector<std::string> { "none", "none", "none", "none", "none", "none", "none", "\n", "foot\n", "none", "none", "none" }));

    // All six with characters: each keeps one paragraph.
    std::vector<uint32_t> full = { 0, 0, 0, 0, 0, 0, 0, 1, 2, 7, 8, 9, 10 };
    headers = make();
    trim_header_stories(headers, full, 1);
    EXPECT_EQ(texts(headers[6]), "\n");
    EXPECT_EQ(texts(headers[9]), "\n");
    // The same stories in a section the section table does not have: not full.
    headers = make();
    trim_header_stories(headers, full, 0);
    EXPECT_EQ(texts(headers[6]), "none");
}

TEST(StoryFinish, HeaderFooterSetsOfTheSections)
{
    std::vector<DocStory> headers(6);
    auto add_section = [&](std::vector<std::string> const& six) {
        for (auto const& text : six)
            headers.push_back(text == "-" ? DocStory {} : story_of({ text }));
    };
    add_section({ "H", "H", "-", "F", "H", "first footer" });
    add_section({ "H", "H", "-", "F", "H", "first footer" });
    add_section({ "even", "H2", "-", "F", "-", "-" });
    auto sets = header_footer_sets(headers, 4);
    ASSERT_EQ(sets.size(), 4u);
    // Even and first-page headers equal to the default one stay: dropping them would blank
    // those pages.
    EXPECT_EQ(texts(sets[0].even_header), "H\n");
    EXPECT_EQ(texts(sets[0].default_header), "H\n");
    EXPECT_EQ(texts(sets[0].even_footer), "none");
    EXPECT_EQ(texts(sets[0].first_header), "H\n");
    EXPECT_EQ(texts(sets[0].first_footer), "first footer\n");
    EXPECT_NE(sets[0].default_header[0].as<docx::P>()->block_id, headers[7][0].as<docx::P>()->block_id);
    // A section repeating the previous one's six texts takes those over.
    for (auto const* list : { &sets[1].even_header, &sets[1].default_header, &sets[1].even_footer, &sets[1].default_footer, &sets[1].first_header, &sets[1].first_footer })
        EXPECT_TRUE(list->empty());
    EXPECT_EQ(texts(sets[2].even_header), "even\n");
    EXPECT_EQ(texts(sets[2].default_header), "H2\n");
    // A section without stories of its own.
    EXPECT_TRUE(sets[3].default_header.empty());
}

namespace {

// A document whose main text holds a drawn object naming text box 0.
DocBuilder textbox_document(std::u16string box)
{
    DocBuilder doc;
    doc.text = u"a\x08" u"b\r" + box;
    doc.ccp_other[5] = static_cast<uint32_t>(box.size());
    Bytes anchors;
    append32(anchors, 1);
    append32(anchors, 4);
    append32(anchors, 1025);
    anchors.resize(anchors.size() + 22, 0);
    Bytes boxes;
    append32(boxes, 0);
    append32(boxes, static_cast<uint32_t>(box.size()) - 1);
    append32(boxes, static_cast<uint32_t>(box.size()));
    Bytes entry(22, 0);
    put32(entry, 14, 1025);
    boxes.insert(boxes.end(), entry.begin(), entry.end());
    put32(entry, 14, 0);
    boxes.insert(boxes.end(), entry.begin(), entry.end());
    doc.tables = { { 40, anchors }, { 56, boxes } };
    return doc;
}

}

TEST(StoryFinish, TextBoxesAttachToTheirAnchors)
{
    auto model = doc_read(textbox_document(u"in\x07" u"cells\r\r").build());
    ASSERT_FALSE(model.is_error()) << model.error().message();
    ASSERT_EQ(model->body.size(), 1u);
    // The box's cells keep their words apart (a cell mark ends its paragraph).
    EXPECT_EQ(dump_story(model->body),
        "p <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"ab\"\n  r <w:pict><v:shape style=\"width:432.00pt;height:1pt\"><v:textbox style=\"mso-fit-shape-to-text:t\"><w:txbxContent>"
        "<w:p><w:pPr><w:rPr /></w:pPr><w:r><w:rPr /><w:t>in</w:t></w:r></w:p><w:p><w:r><w:rPr /><w:t>cells</w:t></w:r></w:p></w:txbxContent></v:textbox></v:shape></w:pict>\n");
    // A box of empty paragraphs is not attached.
    auto empty = doc_read(textbox_document(u"\r\r").build());
    ASSERT_FALSE(empty.is_error());
    EXPECT_EQ(dump_story(empty->body), "p <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"ab\"\n");
}

// A damaged table that claims more notes than the main text has characters, or more sections,
// is cut there: its size does not multiply the memory of the stories.
TEST(StoryFinish, ClaimsBeyondTheTextAreCut)
{
    DocBuilder doc;
    doc.text = u"a\r";
    Bytes references;
    for (uint32_t i = 0; i <= 50000; ++i)
        append32(references, i);
    references.resize(references.size() + 2 * 50000, 0);
    Bytes sections;
    for (uint32_t i = 0; i <= 10000; ++i)
        append32(sections, i + 1);
    for (uint32_t i = 0; i < 10000; ++i) {
        append16(sections, 0);
        append32(sections, 0xFFFFFFFF);
        append16(sections, 0);
        append32(sections, 0);
    }
    doc.tables = { { 2, references }, { 6, sections } };
    auto model = doc_read(doc.build());
    ASSERT_FALSE(model.is_error());
    EXPECT_EQ(model->footnotes.size(), 2u);
    EXPECT_EQ(model->sections.size(), 3u);
    EXPECT_EQ(model->headers_footers.size(), 3u);
}
