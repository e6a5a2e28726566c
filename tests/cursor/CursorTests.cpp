/*
 * Checks the cursor as a value and the functions that resolve one against a document. The first
 * tests compare cursors and paths on their own; the later ones parse paragraphs or whole documents
 * from XML and ask for text, header parts, notes, paragraphs, runs, the extent of a story and the
 * settled form of a caret. Headers, notes and comments are added to a made document by separate
 * helpers before the lookup. Positions count code points across a paragraph, and
 * is_after_character puts the caret behind the character at char_i instead of before it.
 */
#include "CursorFixture.h"

#include "cursor/Cursor.h"
#include "cursor/ElementText.h"
#include "stdx/Utf8.h"

#include <gtest/gtest.h>
#include "docx/elements/paragraph/P.h"

using namespace quarvel;
using namespace quarvel::cursor;
using namespace quarvel::cursor::test;

namespace {

Cursor with_story(Story story, Cursor cursor = {})
{
    cursor.container = std::move(story);
    return cursor;
}

// Writes one (index,offset) pair for each step, from the outside in: (0,1)(0,1) is child 0 at
// offset 1 and, within that child, its own child 0 at offset 1.
std::string chain_text(PositionChain const& chain)
{
    std::string out;
    for (auto const& step : chain) {
        out.push_back('(');
        out.append(std::to_string(step.index));
        out.push_back(',');
        out.append(std::to_string(step.offset));
        out.push_back(')');
    }
    return out;
}

}

TEST(Cursor, OrderFollowsTheFieldsInTurn)
{
    Cursor stray_entry = body_at({ 2 }, 0);
    // The path has depth 0, so entry 5 names no level, yet it still counts in the comparison. Two
    // paths that lead to the same element are therefore equal only if their unused entries are
    // equal too.
    stray_entry.path.offsets[5] = 1;
    Cursor bordered = body_at({ 1 }, 3);
    bordered.border = BorderSide::Top;
    Cursor right = bordered;
    right.border = BorderSide::Right;
    Cursor later_section = body_at({ 0 });
    later_section.section_i = 1;

    struct Case {
        char const* what;
        Cursor less;
        Cursor greater;
    };
    // Several pairs would come out wrong under a simpler comparison: page 10 as text sorts before
    // page 2, the byte C3 as a signed char sorts before A, and 70000 cut to 16 bits is 4464, below
    // 65535. The section outranks the path, so paragraph 9 of section 0 comes before paragraph 0
    // of section 1.
    Case const cases[] = {
        { "entries above the depth count", body_at({ 2 }, 0), stray_entry },
        { "an id before any page", with_story(Story::header(HeaderFooterRef::from_id("rId9"))), with_story(Story::header(HeaderFooterRef::on_page(1))) },
        { "page 2 before page 10", with_story(Story::header(HeaderFooterRef::on_page(2))), with_story(Story::header(HeaderFooterRef::on_page(10))) },
        { "ids as unsigned bytes", with_story(Story::header(HeaderFooterRef::from_id("rIdA"))), with_story(Story::header(HeaderFooterRef::from_id("rId\xC3\xA9"))) },
        { "ids past 16 bytes", with_story(Story::footer(HeaderFooterRef::from_id("rIdAVeryLongRelationship1"))),
            with_story(Story::footer(HeaderFooterRef::from_id("rIdAVeryLongRelationship2"))) },
        { "headers before footers", with_story(Story::header(HeaderFooterRef::on_page(9))), with_story(Story::footer(HeaderFooterRef::on_page(1))) },
        { "footnote -1 before 0", with_story(Story::footnote(-1)), with_story(Story::footnote(0)) },
        { "body before notes", body_at({ 7 }, 9), with_story(Story::footnote(-5)) },
        { "after k before k + 1", body_at({ 0 }, 4, true), body_at({ 0 }, 5) },
        { "no border before a border", body_at({ 1 }, 3), bordered },
        { "top before right", bordered, right },
        { "the section first", body_at({ 9 }, 9), later_section },
        { "a story of 70000 elements", body_at({ 65535 }), body_at({ 70000 }) },
    };
    for (auto const& c : cases) {
        // Order and equality have to read the same fields. If equality skipped one that the order
        // uses, two cursors could be less and equal at once.
        EXPECT_LT(c.less, c.greater) << c.what;
        EXPECT_NE(c.less, c.greater) << c.what;
        EXPECT_EQ(c.less, c.less) << c.what;
    }
}

TEST(Cursor, DefaultIsTheStartOfTheBody)
{
    Cursor cursor;
    EXPECT_EQ(cursor.container.kind, StoryKind::Body);
    EXPECT_EQ(cursor.section_i, 0u);
    // Depth is the index of the last entry in use, not a count: 0 already means one entry, here
    // the first element of the body.
    EXPECT_EQ(cursor.path.depth, 0);
    EXPECT_EQ(cursor.char_i, 0u);
    EXPECT_FALSE(cursor.is_after_character);
    EXPECT_FALSE(cursor.border);
    EXPECT_EQ(cursor, body_at({ 0 }));
}

TEST(Cursor, HeaderIdsKeepTheirWholeText)
{
    // The two ids share their first 19 characters and differ in the twentieth, so an id cut short
    // at 16 bytes would make them equal.
    auto id = HeaderFooterRef::from_id("rIdTwentyBytesLong01");
    EXPECT_EQ(id.id, "rIdTwentyBytesLong01");
    EXPECT_NE(id, HeaderFooterRef::from_id("rIdTwentyBytesLong02"));
}

TEST(ElementPath, DescendRefusesPastTheBound)
{
    ElementPath path;
    uint32_t const three_zeros[] = { 0, 0, 0 };
    // Depth is set directly to start near the bound. descend adds a level for each of its three
    // entries, 15 to 18, and push makes it 19, the deepest a path can go.
    path.depth = 15;
    EXPECT_TRUE(path.descend(three_zeros));
    EXPECT_EQ(path.depth, 18);
    EXPECT_TRUE(path.push(4));
    EXPECT_EQ(path.depth, 19);
    // A refused step must leave the path as it was. descend has three entries to add, and none of
    // them may stay behind when they do not all fit.
    ElementPath before = path;
    EXPECT_FALSE(path.push(1));
    EXPECT_FALSE(path.descend(three_zeros));
    EXPECT_EQ(path, before);
    // pop clears the entry it gives up. As the comparison also reads entries above the depth, the
    // 4 left at index 19 would make this path differ from one that never went so deep.
    EXPECT_TRUE(path.pop());
    EXPECT_EQ(path.offsets[19], 0u);
}

TEST(ElementText, TextByKind)
{
    struct Case {
        char const* xml;
        char const* text;
    };
    // A tab and a break count as one character each, a note reference reads as its id, field
    // characters and instructions give nothing, and deleted text still counts. The comment
    // reference and the two note marks together read as three bars. D83D is half of a surrogate
    // pair and no character by itself, so it becomes U+FFFD, while F0A7 is kept and takes the
    // bytes EF 82 A7.
    Case const cases[] = {
        { "<w:r><w:t>ab</w:t><w:tab/><w:br/><w:t>c</w:t></w:r>", "ab\t\nc" },
        { "<w:r><w:footnoteReference w:id=\"12\"/></w:r>", "12" },
        { "<w:r><w:endnoteReference w:id=\"-3\"/></w:r>", "-3" },
        { "<w:r><w:sym w:font=\"Wingdings\" w:char=\"D83D\"/></w:r>", "\xEF\xBF\xBD" },
        { "<w:r><w:sym w:font=\"Symbol\" w:char=\"F0A7\"/></w:r>", "\xEF\x82\xA7" },
        { "<w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText> PAGE </w:instrText><w:fldChar w:fldCharType=\"end\"/></w:r>", "" },
        { "<w:r><w:commentReference w:id=\"0\"/><w:footnoteRef/><w:endnoteRef/></w:r>", "|||" },
        { "<w:del w:id=\"1\" w:author=\"a\"><w:r><w:delText>gone</w:delText></w:r></w:del>", "gone" },
        { "<w:hyperlink r:id=\"rId1\"><w:r><w:t>link</w:t></w:r></w:hyperlink>", "link" },
        { "<w:bookmarkStart w:id=\"0\" w:name=\"a\"/>", "" },
        { "<w:r><w:rPr><w:b/></w:rPr><w:t>\xC3\x9F</w:t></w:r>", "\xC3\x9F" },
    };
    for (auto const& c : cases) {
        docx::Element element = docx::parse_fixed_element(std::string("<w:p>") + c.xml + "</w:p>");
        EXPECT_EQ(element_text(element), c.text) << c.xml;
        // The length is in code points, not bytes: the last case has two bytes of UTF-8 and a
        // length of 1.
        EXPECT_EQ(text_length(element), stdx::count_code_points(c.text)) << c.xml;
    }
}

TEST(ElementText, LocateFindsTheFirstChildThatTakesTheOffset)
{
    struct Case {
        char const* paragraph;
        uint64_t offset;
        char const* chain;
    };
    // A child takes the offset if its text reaches that far, its very end included: 5 stays in the
    // first run, while 6 leaves 1 for the second. A child without text is passed over if a later
    // one can take the offset, so 0 behind a bookmark gives (1,0). Past the end, 99 gives the last
    // child with the length of the whole paragraph, 10. A paragraph without children also gives
    // (0,0), so the index has to be checked before it is used.
    Case const cases[] = {
        { "<w:r><w:t>abcde</w:t></w:r><w:r><w:t>fghij</w:t></w:r>", 5, "(0,5)" },
        { "<w:r><w:t>abcde</w:t></w:r><w:r><w:t>fghij</w:t></w:r>", 6, "(1,1)" },
        { "<w:r><w:t>abcde</w:t></w:r><w:r><w:t>fghij</w:t></w:r>", 99, "(1,10)" },
        { "<w:bookmarkStart w:id=\"0\" w:name=\"a\"/><w:r><w:t>ab</w:t></w:r>", 0, "(1,0)" },
        { "<w:hyperlink r:id=\"rId1\"><w:r><w:t>ab</w:t></w:r></w:hyperlink><w:r><w:t>cd</w:t></w:r>", 1, "(0,1)(0,1)" },
        { "<w:r><w:t>ab</w:t></w:r><w:commentRangeEnd w:id=\"0\"/><w:r><w:t>cd</w:t></w:r>", 2, "(0,2)" },
        { "<w:r><w:footnoteReference w:id=\"12\"/></w:r><w:r><w:t>x</w:t></w:r>", 2, "(0,2)" },
        { "<w:bookmarkStart w:id=\"0\" w:name=\"a\"/>", 0, "(0,0)" },
        { "", 0, "(0,0)" },
    };
    for (auto const& c : cases) {
        auto document = make_document(std::string("<w:p>") + c.paragraph + "</w:p>");
        auto children = *document.document.body.children.front().children();
        EXPECT_EQ(chain_text(locate_in_elements(children, c.offset)), c.chain) << c.paragraph << " @" << c.offset;
    }
}

TEST(Cursor, HeaderChoiceTakesTheReferencesInForce)
{
    // Section 0: a title page with a first and a default header; section 1: no references of
    // its own; section 2: its own default header and a title page without a first header.
    auto document = make_document(
        "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdA\"/><w:headerReference w:type=\"first\" r:id=\"rIdF\"/>"
        "<w:footerReference w:type=\"even\" r:id=\"rIdE\"/><w:titlePg/></w:sectPr></w:pPr></w:p>"
        "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>"
        "<w:p/>"
        "<w:sectPr><w:headerReference r:id=\"rIdB\"/><w:titlePg w:val=\"1\"/></w:sectPr>");
    // Each reference needs its part in the document, since the loop below expects story_elements
    // to find a list wherever an id is in force.
    for (auto const* id : { "rIdA", "rIdF", "rIdB" })
        add_header_footer(document, id, true, "<w:p/>");
    add_header_footer(document, "rIdE", false, "<w:p/>");

    struct Case {
        StoryKind kind;
        uint64_t section;
        uint64_t page;
        bool even_and_odd;
        std::optional<std::string> id;
        // Cases that leave this out say that the page is not the first of its section. Page 1
        // takes the first header even so, provided the section has a title page.
        docx::PageInSection place { docx::PageInSection::Later };
    };
    // A section without a reference of the wanted type takes it from an earlier section: section 2
    // has no first header and shows rIdF from section 0. With even and odd headers on, page 4 asks
    // for an even header, and as there is none the answer is empty, not the default one. With the
    // setting off, the even footer is ignored. Section 9 is past the end and reads as the last
    // section.
    Case const cases[] = {
        { StoryKind::Header, 0, 1, false, "rIdF" },
        { StoryKind::Header, 0, 2, false, "rIdA" },
        { StoryKind::Header, 1, 3, false, "rIdA" },
        { StoryKind::Header, 1, 1, false, "rIdA" },
        { StoryKind::Header, 2, 1, false, "rIdF" },
        { StoryKind::Header, 2, 5, false, "rIdB" },
        // Section 2 opens page 5: its title page takes the first header in force.
        { StoryKind::Header, 2, 5, false, "rIdF", docx::PageInSection::First },
        // Section 1 has no title page of its own.
        { StoryKind::Header, 1, 3, false, "rIdA", docx::PageInSection::First },
        { StoryKind::Header, 2, 4, true, std::nullopt },
        { StoryKind::Footer, 1, 4, true, "rIdE" },
        { StoryKind::Footer, 1, 3, true, std::nullopt },
        { StoryKind::Footer, 0, 4, false, std::nullopt },
        { StoryKind::Header, 9, 2, false, "rIdB" },
    };
    for (auto const& c : cases) {
        // The setting lives in the document that the cases share, so it is written for each case;
        // otherwise one case would decide the next.
        document.settings.set_even_and_odd_headers(c.even_and_odd);
        Cursor cursor;
        cursor.section_i = c.section;
        auto const on_page = HeaderFooterRef::on_page(c.page, c.place);
        cursor.container = c.kind == StoryKind::Header ? Story::header(on_page) : Story::footer(on_page);
        EXPECT_EQ(header_footer_rid(cursor, document), c.id) << "section " << c.section << " page " << c.page;
        EXPECT_EQ(story_elements(cursor, document) != nullptr, c.id.has_value());
    }
    // A story named by id gives that id back even though the part is a header. It is
    // story_elements that compares the kind of the part with the kind of the story.
    Cursor by_id = Cursor::start_of(Story::footer(HeaderFooterRef::from_id("rIdA")));
    EXPECT_EQ(header_footer_rid(by_id, document), "rIdA");
    EXPECT_EQ(story_elements(by_id, document), nullptr) << "a header part is no footer story";
    EXPECT_EQ(header_footer_rid(Cursor {}, document), std::nullopt);
}

TEST(Cursor, TitlePageWithoutFirstHeaderShowsNone)
{
    // A reference without a type counts as the default one. Page 1 of a title page wants a first
    // header, and section 0 has no earlier section to take one from, so nothing is shown; page 2
    // gets the default.
    auto document = make_document("<w:p/><w:sectPr><w:headerReference r:id=\"rIdA\"/><w:titlePg/></w:sectPr>");
    add_header_footer(document, "rIdA", true, "<w:p/>");
    Cursor cursor = Cursor::start_of(Story::header(HeaderFooterRef::on_page(1)));
    EXPECT_EQ(header_footer_rid(cursor, document), std::nullopt);
    cursor.container.header_footer.page = 2;
    EXPECT_EQ(header_footer_rid(cursor, document), "rIdA");
}

TEST(Cursor, SectionPropertiesPastTheLastBreakAreTheBodys)
{
    // Three w:sectPr elements, but only two sections: the one in the top-level paragraph ends
    // section 0, and the body's own closes section 1.
    auto document = make_document("<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"100\" w:h=\"200\"/></w:sectPr></w:pPr></w:p>"
                                  "<w:tbl><w:tr><w:tc><w:p><w:pPr><w:sectPr/></w:pPr></w:p></w:tc></w:tr></w:tbl>"
                                  "<w:sectPr><w:pgSz w:w=\"300\" w:h=\"400\"/></w:sectPr>");
    EXPECT_EQ(section_properties_at(0, document).page_size().width, 100u);
    // Compared by address, so the body's own object has to come back and not a copy with equal
    // values.
    EXPECT_EQ(&section_properties_at(1, document), &document.document.body.sect_pr) << "a w:sectPr inside a table ends no section";
    EXPECT_EQ(&section_properties_at(7, document), &document.document.body.sect_pr);
}

TEST(Cursor, NoteAndCommentStoriesAreNamedByTheirIds)
{
    auto document = make_document("<w:p/>");
    // Ids and positions disagree here: the note at position 2 has id 7, and the note with id 2
    // stands last. A lookup by position would give the wrong text. The endnote with id 2 must not
    // be mixed up with the footnote of that id.
    set_notes(document,
        "<w:footnote w:type=\"separator\" w:id=\"0\"><w:p/></w:footnote><w:footnote w:type=\"continuationSeparator\" w:id=\"1\"><w:p/></w:footnote>"
        "<w:footnote w:id=\"7\"><w:p><w:r><w:t>seven</w:t></w:r></w:p></w:footnote><w:footnote w:id=\"2\"><w:p><w:r><w:t>two</w:t></w:r></w:p></w:footnote>",
        "<w:endnote w:id=\"2\"><w:p><w:r><w:t>end</w:t></w:r></w:p></w:endnote>");
    set_comments(document, "<w:comment w:id=\"3\" w:author=\"a\"><w:p><w:r><w:t>three</w:t></w:r></w:p></w:comment>");

    // Tells a story that does not exist from one whose text is empty.
    auto text_of = [&](Story story) -> std::string {
        auto const* list = story_elements(Cursor::start_of(story), document);
        return list ? elements_text(*list) : "(none)";
    };
    EXPECT_EQ(text_of(Story::footnote(2)), "two");
    EXPECT_EQ(text_of(Story::footnote(7)), "seven");
    EXPECT_EQ(text_of(Story::footnote(3)), "(none)");
    EXPECT_EQ(text_of(Story::endnote(2)), "end");
    EXPECT_EQ(text_of(Story::comment(3)), "three");
    EXPECT_EQ(text_of(Story::comment(0)), "(none)");
    EXPECT_EQ(text_of(Story::header(HeaderFooterRef::from_id("rId404"))), "(none)");
}

TEST(Cursor, ElementAtPathAndRunAtPointer)
{
    auto document = make_document("<w:p><w:r><w:t>ab</w:t></w:r><w:r><w:t>cd</w:t></w:r></w:p>"
                                  "<w:tbl><w:tblPr/><w:tblGrid/><w:tr><w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>");
    // A path counts every child, property elements included: in the table w:tblPr is 0 and
    // w:tblGrid is 1, so the row is 2, followed by cell 0 and paragraph 0.
    EXPECT_NE(paragraph_at(body_at({ 1, 2, 0, 0 }), document), nullptr);
    EXPECT_EQ(paragraph_at(body_at({ 1, 2, 0 }), document), nullptr) << "a cell is no paragraph";
    EXPECT_EQ(paragraph_at(body_at({ 1, 9, 0, 0 }), document), nullptr);
    EXPECT_EQ(paragraph_at(body_at({ 0, 0, 0, 0, 0, 0 }), document), nullptr) << "a text has no children";
    // The pointer must lead to the document's own list, so that an insertion or removal through it
    // changes the document.
    EXPECT_EQ(parent_list(body_at({ 1, 2, 0, 0 }), document), document.document.body.children[1].children_mut()->at(2).children_mut()->at(0).children_mut());

    auto const* paragraph = paragraph_at(body_at({ 0 }), document);
    // Position 2 is the seam between ab and cd. Before character 2 the caret still belongs to the
    // first run; after character 2, the c, it is in the second. Position 9 is past the four
    // characters and has no run.
    auto run = [&](uint64_t char_i, bool after) { return run_at_pointer(body_at({ 0 }, char_i, after), document); };
    EXPECT_EQ(run(0, false), paragraph->children[0].as<docx::R>());
    EXPECT_EQ(run(2, false), paragraph->children[0].as<docx::R>());
    EXPECT_EQ(run(2, true), paragraph->children[1].as<docx::R>());
    EXPECT_EQ(run(9, false), nullptr);
}

TEST(Cursor, RemovingTheOnlyParagraphEmptiesIt)
{
    auto document = make_document("<w:p/>");
    set_notes(document, "<w:footnote w:id=\"1\"><w:p w:rsidR=\"00A1\"><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p></w:footnote>");
    Cursor cursor = Cursor::start_of(Story::footnote(1));
    // Copied before the removal, which changes the paragraph in place of taking it out.
    auto const id_before = paragraph_at(cursor, document)->block_id;
    // False here means that nothing left the list. The only element of a story is emptied instead,
    // with its properties and attributes, and gets a new block_id, so the old id no longer finds
    // it.
    EXPECT_FALSE(remove_element(cursor, document));
    auto const* paragraph = paragraph_at(cursor, document);
    ASSERT_NE(paragraph, nullptr);
    EXPECT_TRUE(paragraph->children.empty());
    EXPECT_EQ(paragraph->ppr(), nullptr);
    EXPECT_TRUE(paragraph->attributes.empty());
    EXPECT_NE(paragraph->block_id, id_before);

    auto body = make_document("<w:p/><w:tbl/>");
    // The table stays in the list, so the paragraph can go although no other paragraph is left. An
    // index past the end also returns false; the result alone does not tell an emptied paragraph
    // from one that was not found.
    EXPECT_TRUE(remove_element(body_at({ 0 }), body));
    EXPECT_EQ(body.document.body.children.size(), 1u);
    EXPECT_FALSE(remove_element(body_at({ 5 }), body));
}

TEST(Cursor, StoryExtentEndsInTheLastCellOfALastTable)
{
    auto document = make_document("<w:p><w:r><w:t>first</w:t></w:r><w:pPr><w:sectPr/></w:pPr></w:p>"
                                  "<w:tbl><w:tblPr/><w:tr><w:tc><w:p/></w:tc><w:tc><w:p><w:r><w:t>last</w:t></w:r></w:p></w:tc></w:tr></w:tbl>");
    StoryExtent extent;
    story_extent(Cursor {}, document.document.body.children, extent);
    ASSERT_TRUE(extent.start);
    EXPECT_EQ(*extent.start, body_at({ 0 }));
    // Body element 1 is the table, its child 1 the row behind w:tblPr, then cell 1 and paragraph
    // 0. The last character of the four has index 3, so the end is after 3, not before 4. The
    // w:sectPr in the first paragraph has closed section 0, which puts the end in section 1.
    Cursor end = body_at({ 1, 1, 1, 0 }, 3, true);
    end.section_i = 1;
    EXPECT_EQ(extent.end, end);
}

TEST(Cursor, DeepNestingIsWalkedWithoutAddressingIt)
{
    std::string body;
    // Table, row and cell take one path entry each, so 25 rounds put the paragraph below 75
    // levels, far past the 20 entries a path can hold. The walk has to get through them and go on
    // to the paragraph behind.
    for (int i = 0; i < 25; ++i)
        body += "<w:tbl><w:tr><w:tc>";
    body += "<w:p><w:r><w:t>deep</w:t></w:r></w:p>";
    for (int i = 0; i < 25; ++i)
        body += "</w:tc></w:tr></w:tbl>";
    body += "<w:p><w:r><w:t>end</w:t></w:r></w:p>";
    auto document = make_document(body);
    StoryExtent extent;
    story_extent(Cursor {}, document.document.body.children, extent);
    ASSERT_TRUE(extent.start);
    EXPECT_EQ(*extent.start, body_at({ 1 })) << "the deep paragraph cannot be named";
    EXPECT_EQ(extent.end, body_at({ 1 }, 2, true));
}

TEST(Cursor, SettleInParagraph)
{
    auto document = make_document("<w:p><w:r><w:t>abcde</w:t></w:r></w:p><w:p/>");
    struct Case {
        Cursor in;
        Cursor out;
    };
    // A caret at or past the end becomes one after the last character: in abcde both 5 and 9 turn
    // into after 4. An empty paragraph has no character to stand behind, so 3, or 0 with the flag
    // set, becomes plain 0. Paragraph 7 does not exist, and its caret comes back unchanged.
    Case const cases[] = {
        { body_at({ 0 }, 5), body_at({ 0 }, 4, true) },
        { body_at({ 0 }, 9), body_at({ 0 }, 4, true) },
        { body_at({ 0 }, 2), body_at({ 0 }, 2) },
        { body_at({ 0 }, 4, true), body_at({ 0 }, 4, true) },
        { body_at({ 1 }, 0), body_at({ 1 }, 0) },
        { body_at({ 1 }, 0, true), body_at({ 1 }, 0) },
        { body_at({ 1 }, 3), body_at({ 1 }, 0) },
        { body_at({ 7 }, 3), body_at({ 7 }, 3) },
    };
    for (auto const& c : cases)
        EXPECT_EQ(settle_in_paragraph(c.in, document), c.out) << c.in.char_i;
}

TEST(Cursor, AStoryOfMoreThan65535ElementsIsAddressed)
{
    auto document = make_document("<w:p/>");
    auto& body = document.document.body.children;
    // With the paragraph already there, the empty ones fill the indices up to 70000, and the one
    // with text lands at 70001.
    for (int i = 0; i < 70000; ++i)
        body.push_back(docx::Element::make<docx::P>());
    body.push_back(docx::parse_fixed_element("<w:p><w:r><w:t>last</w:t></w:r></w:p>"));
    auto const* paragraph = paragraph_at(body_at({ 70001 }), document);
    ASSERT_NE(paragraph, nullptr);
    EXPECT_EQ(elements_text(paragraph->children), "last");
    // An index cut to 16 bits would turn 70001 into 4465. The paragraph there is empty, so the
    // text found above cannot have come from it.
    EXPECT_EQ(paragraph_at(body_at({ 70001 - 65536 }), document)->children.size(), 0u) << "no wrap at 16 bits";
}
