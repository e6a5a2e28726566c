/*
 * Runs formatting, HTML paste and batch edits on small documents and compares the resulting XML,
 * text and caret. A test builds a body, sends a payload through at_caret or over_range, then reads
 * the document back. Where a test makes several edits to one document, the later ones start from
 * what the earlier ones left, so their order matters. Cursor offsets count characters across a
 * paragraph's runs, and a flag puts the cursor after the character it names.
 */
#include "EditFixture.h"

#include "cursor/ops/FormatOps.h"
#include "cursor/ops/Paste.h"
#include "docx/elements/styles/Style.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace quarvel;
using namespace quarvel::cursor;
using namespace quarvel::cursor::test;

namespace {

docx::Element rpr_element(std::string_view children)
{
    return docx::parse_fixed_element("<w:rPr>" + std::string(children) + "</w:rPr>");
}

// Bold comes from the style here and not from the run, so turning it off takes an explicit off
// value; there is no w:b on the run to remove.
std::string const heading_style = "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:rPr><w:b/></w:rPr></w:style>";

docx::Docx with_heading_style(std::string_view body)
{
    auto document = make_document(body);
    document.styles.add_style(docx::parse_fixed<docx::Style>(heading_style));
    return document;
}

std::string fixture(std::string_view name)
{
    return quarvel::test::read_file(std::filesystem::path(QUARVEL_SOURCE_DIR) / "tests" / "cursor" / "data" / name);
}

}

TEST(FormatEdit, ToggleOverARange)
{
    struct Case {
        char const* name;
        std::string body;
        Cursor first;
        Cursor second;
        char const* requested;
        char const* paragraph;
    };
    // Offsets 1 to 4 cover bcd in both mixed cases. Forward, the bold run decides and bold comes
    // off bcd; backward, the plain run decides and it goes on. The runs are cut at the ends of the
    // range, so a keeps its bold and ef stays plain.
    std::string const mixed = "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>abc</w:t></w:r><w:r><w:t>def</w:t></w:r></w:p>";
    // The third range ends after character 2, the last, so the run is not cut and the paragraph
    // mark turns italic as well. The fourth covers just the a, and the mark gets nothing.
    Case const cases[] = {
        { "bold decides off", mixed, body_at({ 0 }, 1), body_at({ 0 }, 4), "<w:b/>",
            "<w:p><w:r><w:rPr><w:b /></w:rPr><w:t>a</w:t></w:r><w:r><w:rPr /><w:t>bc</w:t></w:r><w:r><w:rPr /><w:t>d</w:t></w:r><w:r><w:t>ef</w:t></w:r></w:p>" },
        { "backward: the last run decides on", mixed, body_at({ 0 }, 4), body_at({ 0 }, 1), "<w:b/>",
            "<w:p><w:r><w:rPr><w:b /></w:rPr><w:t>a</w:t></w:r><w:r><w:rPr><w:b /><w:bCs /></w:rPr><w:t>bc</w:t></w:r><w:r><w:rPr><w:b /><w:bCs /></w:rPr><w:t>d</w:t></w:r><w:r><w:t>ef</w:t></w:r></w:p>" },
        { "whole run changes in place", "<w:p><w:r><w:t>abc</w:t></w:r></w:p>", body_at({ 0 }, 0), body_at({ 0 }, 2, true), "<w:i/>",
            "<w:p><w:pPr><w:rPr><w:i /><w:iCs /></w:rPr></w:pPr><w:r><w:rPr><w:i /><w:iCs /></w:rPr><w:t>abc</w:t></w:r></w:p>" },
        { "bold from a style is written off", "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>abc</w:t></w:r></w:p>", body_at({ 0 }, 0), body_at({ 0 }, 1), "<w:b/>",
            "<w:p><w:pPr><w:pStyle w:val=\"Heading1\" /></w:pPr><w:r><w:rPr><w:b w:val=\"off\" /><w:bCs w:val=\"off\" /></w:rPr><w:t>a</w:t></w:r><w:r><w:t>bc</w:t></w:r></w:p>" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = with_heading_style(c.body);
        auto target = over_range(document, edit::ToggleRunProperties { rpr_element(c.requested) }, c.first, c.second);
        // Cutting runs does not move the target: offsets count through the paragraph, not within a
        // run, and the given order is kept.
        EXPECT_EQ(target, EditTarget::range(c.first, c.second));
        EXPECT_EQ(paragraph_xml(document, 0), c.paragraph);
        expect_clean(document);
    }
}

TEST(FormatEdit, ToggleAtACaretChangesTheMark)
{
    auto document = with_heading_style("<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>ab</w:t></w:r></w:p>");
    // Offset 1 stands between a and b: no caret comes back and no bold is written. The blank in
    // the search below keeps w:bCs out of the match.
    EXPECT_FALSE(at_caret(document, edit::ToggleRunProperties { rpr_element("<w:b/>") }, body_at({ 0 }, 1)));
    EXPECT_EQ(paragraph_xml(document, 0).find("w:b "), std::string::npos) << "mid-paragraph: nothing";
    // After character 1 is the paragraph's end, where the toggle reaches the mark. The style makes
    // it bold, so w:b and w:bCs are both written as off.
    at_caret(document, edit::ToggleRunProperties { rpr_element("<w:b/>") }, body_at({ 0 }, 1, true));
    EXPECT_NE(paragraph_xml(document, 0).find("<w:rPr><w:b w:val=\"off\" /><w:bCs w:val=\"off\" /></w:rPr></w:pPr>"), std::string::npos) << paragraph_xml(document, 0);
    // An empty request takes away the w:bCs that the step before wrote on the mark.
    at_caret(document, edit::ToggleRunProperties { rpr_element("") }, body_at({ 0 }, 1, true));
    EXPECT_EQ(paragraph_xml(document, 0).find("w:bCs"), std::string::npos);
}

TEST(FormatEdit, SetPropertiesOverRanges)
{
    auto document = make_document("<w:p><w:r><w:t>abcdefghij</w:t></w:r></w:p><w:tbl><w:tblPr/><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>t</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
                                  "<w:p><w:r><w:t>xyz</w:t></w:r></w:p>");
    // The end offset is exclusive: 3 to 7 takes defg, four characters, and leaves abc and hij in
    // runs without properties.
    over_range(document, edit::SetProperties { PropertyChange::run(docx::parse_fixed<docx::RPr>("<w:rPr><w:sz w:val=\"24\"/></w:rPr>")) }, body_at({ 0 }, 3), body_at({ 0 }, 7));
    EXPECT_EQ(paragraph_xml(document, 0), "<w:p><w:r><w:t>abc</w:t></w:r><w:r><w:rPr><w:sz w:val=\"24\" /></w:rPr><w:t>defg</w:t></w:r><w:r><w:t>hij</w:t></w:r></w:p>");
    // Paragraph properties go to whole paragraphs even where the range cuts into them. From body
    // element 0 to 2 that is the first paragraph, the one in the table cell and the last, hence 3.
    over_range(document, edit::SetProperties { PropertyChange::paragraph(docx::parse_fixed<docx::PPr>("<w:pPr><w:jc w:val=\"center\"/></w:pPr>")) }, body_at({ 0 }, 5),
        body_at({ 2 }, 1));
    EXPECT_EQ(occurrences(body_xml(document), "<w:jc w:val=\"center\" />"), 3u) << "cells between included";
    expect_clean(document);
}

TEST(FormatEdit, PatchesChangeOnlyWhatTheyHold)
{
    auto document = make_document("<w:p><w:pPr><w:spacing w:after=\"100\"/><w:ind w:left=\"720\" w:firstLine=\"360\"/></w:pPr>"
                                  "<w:r><w:rPr><w:sz w:val=\"20\"/></w:rPr><w:t>abc</w:t></w:r></w:p>"
                                  "<w:p><w:pPr><w:spacing w:after=\"300\" w:line=\"360\" w:lineRule=\"auto\"/></w:pPr>"
                                  "<w:r><w:rPr><w:sz w:val=\"32\"/></w:rPr><w:t>xyz</w:t></w:r></w:p>");
    // The two copies differ in w:b alone. The size 20 they share is not part of the patch, so the
    // second run keeps its 32.
    auto before = docx::parse_fixed<docx::RPr>("<w:rPr><w:sz w:val=\"20\"/></w:rPr>");
    auto after = docx::parse_fixed<docx::RPr>("<w:rPr><w:b/><w:sz w:val=\"20\"/></w:rPr>");
    edit::SetProperties bold { PropertyChange::run_patch(RunFormatPatch::changes(before, after)) };
    // The history keeps a copy of every request: the copy applies alike.
    over_range(document, edit::SetProperties { bold.change.clone() }, body_at({ 0 }, 0), body_at({ 1 }, 3));
    EXPECT_EQ(occurrences(body_xml(document), "<w:b />"), 4u) << "both runs and both marks";
    EXPECT_NE(paragraph_xml(document, 1).find("<w:sz w:val=\"32\" />"), std::string::npos) << "the caret's size is not stamped";

    auto spacing_before = docx::parse_fixed<docx::PPr>("<w:pPr><w:spacing w:after=\"100\"/><w:ind w:left=\"720\" w:firstLine=\"360\"/></w:pPr>");
    auto spacing_after = docx::parse_fixed<docx::PPr>("<w:pPr><w:spacing w:before=\"240\" w:after=\"100\"/><w:ind w:left=\"720\"/></w:pPr>");
    over_range(document, edit::SetProperties { PropertyChange::paragraph_patch(ParagraphFormatPatch::changes(spacing_before, spacing_after)) },
        body_at({ 0 }, 1), body_at({ 1 }, 1));
    EXPECT_NE(paragraph_xml(document, 0).find("<w:spacing w:before=\"240\" w:after=\"100\" /><w:ind w:left=\"720\" />"), std::string::npos)
        << paragraph_xml(document, 0);
    EXPECT_NE(paragraph_xml(document, 1).find("<w:spacing w:before=\"240\" w:after=\"300\" w:line=\"360\" w:lineRule=\"auto\" />"), std::string::npos)
        << paragraph_xml(document, 1);
    expect_clean(document);
}

TEST(FormatEdit, CommentStoriesAreReached)
{
    auto document = make_document("<w:p><w:r><w:t>a</w:t></w:r><w:r><w:commentReference w:id=\"0\"/></w:r></w:p>");
    set_comments(document, "<w:comment w:id=\"0\" w:author=\"x\"><w:p><w:r><w:t>note</w:t></w:r></w:p></w:comment>");
    document.set_part_present(docx::PartKind::Comments);
    Cursor first = Cursor::start_of(Story::comment(0), 3);
    // Both ends lie in the comment's story and share a path; the second moves to after character
    // 3, the last of the word "note".
    Cursor second = first;
    second.char_i = 3;
    second.is_after_character = true;
    over_range(document, edit::ToggleRunProperties { rpr_element("<w:b/>") }, first, second);
    EXPECT_NE(xml_of(document.comments.children[0]).find("<w:b />"), std::string::npos) << xml_of(document.comments.children[0]);
}

TEST(PasteEdit, HtmlParagraphsJoinTheCaretsParagraph)
{
    auto document = make_document("<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r><w:t>xy</w:t></w:r></w:p>");
    // The caret splits xy: the first pasted paragraph joins the x, the last takes the y, and the
    // caret ends after the B, at offset 1 of the second paragraph.
    auto caret = at_caret(document, edit::PasteHtml { "", "<p><b>A</b>a</p><p>B</p>" }, body_at({ 0 }, 1));
    EXPECT_EQ(caret, body_at({ 1 }, 1));
    EXPECT_EQ(body_texts(document), "xAa/By");
    EXPECT_NE(paragraph_xml(document, 1).find("right"), std::string::npos) << "the caret paragraph's properties";
    EXPECT_NE(paragraph_xml(document, 0).find("<w:b />"), std::string::npos);
    expect_clean(document);

    auto single = make_document("<w:p><w:r><w:t>xy</w:t></w:r></w:p>");
    // A single pasted paragraph opens no new one; the caret moves on by its two characters, from 1
    // to 3.
    EXPECT_EQ(at_caret(single, edit::PasteHtml { "", "<p><b>a</b>b</p>" }, body_at({ 0 }, 1)), body_at({ 0 }, 3));
    EXPECT_EQ(body_texts(single), "xaby");
    // Missing HTML and empty HTML differ. Without HTML the edit does nothing, though plain text is
    // given; with an empty string the plain text goes in, and its 5 letters put the caret at 5.
    EXPECT_EQ(at_caret(single, edit::PasteHtml { "plain", std::nullopt }, body_at({ 0 }, 1)), std::nullopt) << "no HTML: nothing";
    EXPECT_EQ(at_caret(single, edit::PasteHtml { "plain", "" }, body_at({ 0 }, 0)), body_at({ 0 }, 5)) << "nothing readable: the plain text";
    EXPECT_EQ(body_texts(single), "plainxaby");
}

// A formatted paste into a tracked deletion cuts it in two; whether the paste is one paragraph
// or several, the halves have ids of their own and the later revisions move up by one.
TEST(PasteEdit, APasteIntoADeletionLeavesEachRevisionItsOwnId)
{
    struct Case {
        char const* name;
        char const* html;
    };
    Case const cases[] = {
        { "one paragraph", "<p><b>new</b></p>" },
        { "two paragraphs", "<p><b>new</b></p><p>more</p>" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleted text counts in caret offsets: 3 is behind x, a and b, in the middle of revision
        // 5. Its two halves and the insertion of z make three revisions, which share out the ids
        // 5, 6 and 7.
        auto document = make_document("<w:p><w:r><w:t>x</w:t></w:r><w:del w:id=\"5\" w:author=\"A\"><w:r><w:delText>abcd</w:delText></w:r></w:del>"
                                      "<w:ins w:id=\"6\" w:author=\"B\"><w:r><w:t>z</w:t></w:r></w:ins></w:p>");
        ASSERT_TRUE(at_caret(document, edit::PasteHtml { "", c.html }, body_at({ 0 }, 3)));
        std::string const xml = body_xml(document);
        for (char const* id : { "w:id=\"5\"", "w:id=\"6\"", "w:id=\"7\"" }) {
            // The second search starts one past the first hit, so it finds a repeated id. If the
            // id is missing, npos + 1 wraps to 0 and just the first check fails.
            size_t const first = xml.find(id);
            EXPECT_NE(first, std::string::npos) << id << " in " << xml;
            EXPECT_EQ(xml.find(id, first + 1), std::string::npos) << id << " twice in " << xml;
        }
        // The deletion is cut at the caret, so the order is ab, then the paste, then cd.
        EXPECT_LT(xml.find("<w:delText>ab</w:delText>"), xml.find("new")) << xml;
        EXPECT_LT(xml.find("new"), xml.find("<w:delText>cd</w:delText>")) << xml;
    }
}

TEST(PasteEdit, ClipboardFragmentsPasteFormatted)
{
    for (char const* name : { "word-fragment.html", "libreoffice-fragment.html", "browser-fragment.html", "nbsp-fragment.html" }) {
        SCOPED_TRACE(name);
        std::string html = fixture(name);
        // Without fixture text the paste would fall back to the plain text, so the test stops
        // here.
        ASSERT_FALSE(html.empty());
        // The brackets mark the ends of the paste: its text must start right after the first and
        // stop right before the second.
        auto document = make_document("<w:p><w:r><w:t>[]</w:t></w:r></w:p>");
        auto caret = at_caret(document, edit::PasteHtml { "plain", html }, body_at({ 0 }, 1));
        ASSERT_TRUE(caret);
        // A kept non-breaking space and a line break read as blanks.
        std::string texts;
        std::string const pasted = body_texts(document);
        // A non-breaking space is two bytes in UTF-8, so the extra step over i skips the second
        // one and a single blank is written. At the last byte compare() looks at the one byte left
        // and reads no further.
        for (size_t i = 0; i < pasted.size(); ++i) {
            if (pasted.compare(i, 2, "\xC2\xA0") == 0) {
                texts.push_back(' ');
                ++i;
            } else {
                texts.push_back(pasted[i] == '\n' ? ' ' : pasted[i]);
            }
        }
        EXPECT_EQ(texts, "[The Tenant shall pay rent/Clause two applies.]");
        std::string xml = body_xml(document);
        EXPECT_NE(xml.find("<w:b />"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<w:i />"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<w:u w:val=\"single\" />"), std::string::npos) << xml;
        // 19 is the length of "Clause two applies.", so the caret stands right before the closing
        // bracket.
        EXPECT_EQ(*caret, body_at({ 1 }, 19));
        expect_clean(document);
    }
}

TEST(BatchEdit, RequestsApplyInOrderAtTheirOwnCarets)
{
    auto document = make_document("<w:p><w:r><w:t>ab</w:t></w:r></w:p>");
    edit::Batch batch;
    // The first request turns ab into aXb. The second counts in that result, not in the text the
    // batch began with: 0 to 1 is the a, which Y replaces, giving YXb.
    batch.requests.emplace_back(EditTarget::caret(body_at({ 0 }, 1)), EditOp(edit::InsertText { "X" }));
    batch.requests.emplace_back(EditTarget::range(body_at({ 0 }, 0), body_at({ 0 }, 1)), EditOp(edit::InsertText { "Y" }));
    // The caret stands where the last request left it, after the Y.
    EXPECT_EQ(at_caret(document, std::move(batch), body_at({ 0 }, 2)), body_at({ 0 }, 1));
    EXPECT_EQ(body_texts(document), "YXb");
}
