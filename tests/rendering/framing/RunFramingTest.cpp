/*
 * Checks what framing makes of the content inside paragraphs: fields, breaks, symbols, fonts,
 * notes, comments and shared run formats. Small helpers build the XML, framed_body puts it into a
 * package with optional notes and comments and frames it, and the tests then read segments, whose
 * sections are byte ranges of the segment's text, each with a format. The framed stages own what
 * first_paragraph and body_paragraphs give access to, so each test keeps them in a local variable
 * while it looks. One test marks the parsed document itself before framing.
 */
#include "docx/core/GenericBuilder.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/T.h"
#include "rendering/framing/FramedDump.h"
#include "rendering/framing/FramingFixture.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// The parts are positional, so a test that needs only comments passes {} for footnotes and
// endnotes.
FramedStages framed_body(std::string const& body, std::string const& footnotes = {}, std::string const& endnotes = {}, std::string const& comments = {})
{
    PackageParts parts;
    parts.body = body;
    parts.footnotes = footnotes;
    parts.endnotes = endnotes;
    parts.comments = comments;
    return frame_document(parts);
}

// The reference points into the given stages. Pass a named variable: with a temporary it would
// dangle as soon as the statement ends.
FramedParagraph const& first_paragraph(FramedStages const& stages)
{
    return *body_paragraphs(stages.framed).front();
}

// Without xml:space="preserve" the blanks at either end of a value, as in " two", could be dropped
// on reading. The value goes in unescaped, so a caller must write & and < as entities.
std::string text(std::string const& value)
{
    return "<w:t xml:space=\"preserve\">" + value + "</w:t>";
}

std::string paragraph(std::string const& content)
{
    return "<w:p>" + content + "</w:p>";
}

std::string footnote(int id, std::string const& content)
{
    // The note opens with its own mark in a separate run, so a note numbered 1 with the content
    // "seventh" reads "1seventh" once framed.
    return "<w:footnote w:id=\"" + std::to_string(id) + "\"><w:p><w:r><w:footnoteRef/></w:r>" + run_xml(text(content)) + "</w:p></w:footnote>";
}

// The sections of a paragraph's segment as text and format summary.
std::vector<std::string> sections_of(FramedSegment const& segment)
{
    // The offsets count UTF-8 bytes, not characters, and substr takes a length, hence the
    // subtraction. A section with an empty range yields a piece that starts with the separating
    // space.
    std::vector<std::string> pieces;
    for (auto const& section : segment.sections)
        pieces.push_back(std::string(segment.text.substr(section.byte_start, section.byte_end - section.byte_start)) + " " + FramedDump::dump_format(section.format));
    return pieces;
}

}

TEST(RunFraming, ComplexFieldShowsItsResultAsGeneratedText)
{
    // The instruction between begin and separate must not show; the runs between separate and end
    // are the result. What follows the end run is ordinary text again.
    std::string body = paragraph(run_xml("<w:fldChar w:fldCharType=\"begin\"/>") + run_xml("<w:instrText> PAGE </w:instrText>") + run_xml("<w:fldChar w:fldCharType=\"separate\"/>")
        + run_xml(text("3") + "<w:tab/>") + run_xml("<w:fldChar w:fldCharType=\"end\"/>") + run_xml(text("after")));
    auto stages = framed_body(body);
    auto const& segment = first_paragraph(stages).segments[0];
    EXPECT_EQ(segment.text, "3\tafter");
    EXPECT_EQ(segment.sections[0].format->color, reference_color);
    EXPECT_EQ(segment.sections[0].format->glyph_kind, 1);
    // Only text is coloured, not the tab.
    EXPECT_EQ(segment.sections[1].format->glyph_kind, 0);
    EXPECT_EQ(segment.sections[2].format->glyph_kind, 0);
}

TEST(RunFraming, AnOpenFieldColoursLaterParagraphsUntilASimpleFieldEnds)
{
    // The complex field is begun and neither separated nor ended, so its state must carry over
    // from one paragraph to the next. The simple field's end in the third paragraph then clears
    // it, which is why "plain" is back to kind 0.
    std::string body = paragraph(run_xml("<w:fldChar w:fldCharType=\"begin\"/>") + run_xml(text("in field"))) + paragraph(run_xml(text("still")))
        + paragraph("<w:fldSimple w:instr=\"DATE\">" + run_xml(text("today")) + "</w:fldSimple>" + run_xml(text("plain")));
    auto stages = framed_body(body);
    auto paragraphs = body_paragraphs(stages.framed);
    EXPECT_EQ(paragraphs[1]->segments[0].sections[0].format->glyph_kind, 1);
    auto const& last = paragraphs[2]->segments[0];
    EXPECT_EQ(last.text, "todayplain");
    EXPECT_EQ(last.sections[0].format->glyph_kind, 1);
    EXPECT_EQ(last.sections[1].format->glyph_kind, 0);
}

TEST(RunFraming, PageFieldMarkReachesTheFormat)
{
    auto document = open_package(PackageParts { paragraph(run_xml(text("7"))) });
    // Walks from the body through paragraph and run to the text element. The path depends on the
    // exact nesting of the XML built just above, so an extra element in front would break it.
    auto& t = *document.document.body.children[0].as<docx::P>()->children[0].as<docx::R>()->children[0].as<docx::T>();
    // The mark has to be set before framing, as it is framing that copies it into the run's
    // format.
    t.set_marked(true);
    LayoutContext context = builtin_font_context();
    auto stages = frame_document(document, context);
    EXPECT_TRUE(first_paragraph(stages).segments[0].sections[0].format->page_field);
}

TEST(RunFraming, Breaks)
{
    // A plain w:br is a line feed within the segment. The column and page breaks each end one, so
    // four letters and three breaks make three segments.
    auto stages = framed_body(paragraph(run_xml(text("a") + "<w:br/>" + text("b") + "<w:br w:type=\"column\"/>" + text("c") + "<w:br w:type=\"page\"/>" + text("d"))));
    auto const& p = first_paragraph(stages);
    // A column break closes its segment as a page break does, marked for the next column.
    ASSERT_EQ(p.segments.size(), 3u);
    EXPECT_EQ(p.segments[0].text, "a\nb");
    EXPECT_TRUE(p.closed(0));
    EXPECT_TRUE(p.column_break(0));
    EXPECT_EQ(p.segments[1].text, "c");
    EXPECT_TRUE(p.closed(1));
    // Both kinds of break report closed; a page break is recognised by column_break being false.
    EXPECT_FALSE(p.column_break(1));
    EXPECT_EQ(p.segments[1].sections.back().format->glyph_kind, 4);
    // The page break leaves a section of its own at the end of the segment, with an empty byte
    // range, so it adds a format but no text.
    EXPECT_EQ(p.segments[1].sections.back().byte_start, p.segments[1].sections.back().byte_end);
    EXPECT_EQ(p.segments[2].text, "d");
}

TEST(RunFraming, EachSegmentKeepsTheBreakThatClosedIt)
{
    // A section's last paragraph drops its last segment when that holds the mark alone (after
    // an empty run here): the segment before it is the last, closed as it was.
    std::string const section_end = "<w:pPr><w:sectPr/></w:pPr>";
    std::string const page = "<w:br w:type=\"page\"/>";
    std::string const column = "<w:br w:type=\"column\"/>";
    struct Case {
        std::string what;
        std::string content;
        // Per segment: its text's first byte, closed, closed by a column break.
        std::vector<std::tuple<char, bool, bool>> segments;
    };
    // The two orders of page and column show that each segment records its own break and not the
    // last one seen. The section_end cases that finish with an empty run lose their last segment,
    // so the segment before it must still report the break that closed it; in the final case the
    // last segment has text and stays, not closed.
    Case const cases[] = {
        { "no break", run_xml(text("a")), { { 'a', false, false } } },
        { "page, column", run_xml(text("a") + page + text("b") + column + text("c")), { { 'a', true, false }, { 'b', true, true }, { 'c', false, false } } },
        { "column, page", run_xml(text("a") + column + text("b") + page + text("c")), { { 'a', true, true }, { 'b', true, false }, { 'c', false, false } } },
        { "section ends after a page break", section_end + run_xml(text("a") + page) + run_xml(text("")), { { 'a', true, false } } },
        { "section ends after a column break", section_end + run_xml(text("a") + page + text("b") + column) + run_xml(text("")), { { 'a', true, false }, { 'b', true, true } } },
        { "section ends with text", section_end + run_xml(text("a") + column + text("b")), { { 'a', true, true }, { 'b', false, false } } },
    };
    for (auto const& c : cases) {
        // The extra "z" paragraph follows the tested one, so in the section cases the break has a
        // section after it to separate from.
        auto stages = framed_body(paragraph(c.content) + paragraph(run_xml(text("z"))));
        auto const& p = first_paragraph(stages);
        ASSERT_EQ(p.segments.size(), c.segments.size()) << c.what;
        for (size_t s = 0; s < c.segments.size(); ++s) {
            auto const [first, closed, column] = c.segments[s];
            // text[0] is read next, so an empty segment must stop the test first.
            ASSERT_FALSE(p.segments[s].text.empty()) << c.what << " " << s;
            EXPECT_EQ(p.segments[s].text[0], first) << c.what << " " << s;
            EXPECT_EQ(p.closed(s), closed) << c.what << " " << s;
            EXPECT_EQ(p.column_break(s), column) << c.what << " " << s;
        }
        // A copy keeps them.
        FramedParagraph const copy = p;
        // Packs the two flags into one number to compare them together: 0 for an open segment, 1
        // for a page break and 3 for a column break.
        for (size_t s = 0; s < c.segments.size(); ++s)
            EXPECT_EQ(copy.closed(s) + 2 * copy.column_break(s), p.closed(s) + 2 * p.column_break(s)) << c.what << " " << s;
    }
}

TEST(RunFraming, SpecialCharactersOfRuns)
{
    // The non-breaking hyphen becomes U+2011, w:cr a line feed and w:ptab a plain tab, whatever
    // its alignment. The soft hyphen, the rendered page break and the proofing mark at the end add
    // nothing to the text.
    auto stages = framed_body(paragraph(run_xml(text("a") + "<w:noBreakHyphen/>" + text("b") + "<w:cr/>" + text("c") + "<w:ptab w:relativeTo=\"margin\" w:alignment=\"right\" w:leader=\"none\"/>"
        + text("d") + "<w:softHyphen/><w:lastRenderedPageBreak/><w:proofErr w:type=\"spellStart\"/>")));
    auto const& p = first_paragraph(stages);
    EXPECT_EQ(p.segments[0].text, "a\u2011b\nc\td");
}

// A run's East Asian characters take the run's East Asian font and its other characters the
// Latin one, wherever in the run they stand; text of one kind stays one stretch.
TEST(RunFraming, EastAsianCharactersOfAMixedRunTakeTheirOwnFont)
{
    std::string const fonts = "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:eastAsia=\"Courier New\"/>";
    // The third paragraph is the control: its ß lies outside ASCII but is not East Asian, so the
    // text must stay one section in the Latin font.
    auto stages = framed_body(paragraph(run_xml(text("Party \u4e2d\u6587\uff08Ltd\uff09 Seal"), fonts)) + paragraph(run_xml(text("\u4e2d\u6587 Ltd"), fonts))
        + paragraph(run_xml(text("Straße Ltd"), fonts)));
    auto paragraphs = body_paragraphs(stages.framed);
    ASSERT_EQ(paragraphs.size(), 3u);
    // Taken from the all-Latin paragraph, so the checks below don't depend on how the rest of the
    // format is written out.
    auto const arial = FramedDump::dump_format(*paragraphs[2]->segments[0].sections[0].format);
    // The text's sections, the paragraph mark's left out.
    auto text_sections = [](FramedParagraph const& p) {
        // The paragraph mark may come as a last section of its own, whose summary ends in " mark".
        // Removing it lets the tests count just the sections that hold text.
        auto pieces = sections_of(p.segments[0]);
        if (!pieces.empty() && pieces.back().ends_with(" mark"))
            pieces.pop_back();
        return pieces;
    };
    EXPECT_EQ(text_sections(*paragraphs[2]), std::vector<std::string> { "Straße Ltd " + arial });
    auto const mixed = text_sections(*paragraphs[0]);
    // The full-width brackets go with the East Asian font, which splits the text into "Party ",
    // the ideographs with the opening bracket, "Ltd", the closing bracket and " Seal".
    ASSERT_EQ(mixed.size(), 5u);
    // There are two blanks because the first belongs to the text and the second is the separator
    // that sections_of puts before the format.
    EXPECT_EQ(mixed[0], "Party  " + arial);
    // This section's text holds no blank, so the first one found is the separator and the text is
    // what stands before it.
    EXPECT_EQ(mixed[1].substr(0, mixed[1].find(' ')), "\u4e2d\u6587\uff08");
    EXPECT_NE(mixed[1].find("courier new"), std::string::npos) << mixed[1];
    EXPECT_EQ(mixed[2], "Ltd " + arial);
    EXPECT_NE(mixed[3].find("courier new"), std::string::npos) << mixed[3];
    EXPECT_EQ(mixed[4], " Seal " + arial);
    auto const leading = text_sections(*paragraphs[1]);
    ASSERT_EQ(leading.size(), 2u);
    EXPECT_NE(leading[0].find("courier new"), std::string::npos) << leading[0];
    EXPECT_EQ(leading[1], " Ltd " + arial);
}

TEST(RunFraming, SymbolsShowTheirFontsCharactersAtTheRunsSize)
{
    // Each code as Windows draws it in its font: its low byte is the font's code; a font
    // without a table of its own keeps the code; a code that is no character shows "?". The
    // run's size, colour and flags apply.
    auto stages = framed_body(paragraph(run_xml("<w:sym w:font=\"Wingdings\" w:char=\"F0A7\"/><w:sym w:font=\"Symbol\" w:char=\"0041\"/><w:sym w:font=\"Symbol\" w:char=\"F0B7\"/>"
                                                "<w:sym w:font=\"Wingdings\" w:char=\"00D8\"/><w:sym w:font=\"Courier New\" w:char=\"006F\"/><w:sym w:font=\"Symbol\" w:char=\"0007\"/>",
        "<w:sz w:val=\"40\"/><w:color w:val=\"0000FF\"/>")));
    // Each symbol has a section of its own. The two neighbouring ones in Symbol stay apart
    // although their formats read the same.
    auto pieces = sections_of(first_paragraph(stages).segments[0]);
    ASSERT_GE(pieces.size(), 6u);
    // The size is in half-points: 40 is 20 points, or 400 twips, and 400 / 16 = 25 units.
    EXPECT_EQ(pieces[0], "\u25AA Named(\"wingdings\") 25 #0000ffff");
    EXPECT_EQ(pieces[1], "\u0391 Symbol 25 #0000ffff");
    EXPECT_EQ(pieces[2], "\u2022 Symbol 25 #0000ffff");
    EXPECT_EQ(pieces[3], "\u27A2 Named(\"wingdings\") 25 #0000ffff");
    EXPECT_EQ(pieces[4], "o Named(\"courier new\") 25 #0000ffff");
    EXPECT_EQ(pieces[5], "? Symbol 25 #0000ffff");
}

TEST(RunFraming, TextInASymbolFontShowsTheFontsCharacters)
{
    // Symbol's private-use bullet and its bullet at the Latin code, Wingdings' square bullet at
    // both; other fonts keep their text.
    auto stages = framed_body(paragraph(run_xml(text("\uF0B7\u00B7a"), "<w:rFonts w:ascii=\"Symbol\" w:hAnsi=\"Symbol\"/>")
        + run_xml(text("\uF0A7\u00A7"), "<w:rFonts w:ascii=\"Wingdings\" w:hAnsi=\"Wingdings\"/>") + run_xml(text("\u00B7a"), "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\"/>")));
    EXPECT_EQ(first_paragraph(stages).segments[0].text, "\u2022\u2022\u03B1\u25AA\u25AA\u00B7a");
}

TEST(RunFraming, FootnotesAreNumberedInOrderAndFoundByTheirId)
{
    // The ids are out of order, repeated and in one case (99) without a note, so the number shown
    // can come only from counting references: 7 is 1, 2 is 2, 99 is 3 and the second 2 is 4.
    std::string body = paragraph(run_xml(text("ab")) + run_xml("<w:footnoteReference w:id=\"7\"/>") + run_xml("<w:footnoteReference w:id=\"2\"/>"))
        + paragraph(run_xml("<w:footnoteReference w:id=\"99\"/>") + run_xml("<w:footnoteReference w:id=\"2\"/>"));
    auto stages = framed_body(body, footnote(2, "second") + footnote(7, "seventh"));
    auto paragraphs = body_paragraphs(stages.framed);
    auto const& first = *paragraphs[0];
    EXPECT_EQ(first.segments[0].text, "ab12");
    ASSERT_EQ(first.footnotes().size(), 2u);
    EXPECT_EQ(first.footnotes()[0].id, 7);
    // The anchor is the place of the reference's number in the text. In "ab12" the two numbers
    // stand at 2 and 3.
    EXPECT_EQ(first.footnotes()[0].anchor, 2u);
    EXPECT_EQ(first.footnotes()[1].id, 2);
    EXPECT_EQ(first.footnotes()[1].anchor, 3u);
    // The note's own mark shows the number of the reference that brought it in.
    auto note_paragraphs = paragraphs_of(first.footnotes()[0].blocks);
    EXPECT_EQ(paragraph_text(*note_paragraphs[0]), "1seventh");
    EXPECT_EQ(note_paragraphs[0]->segments[0].sections[0].format->vertical_align, 1);
    EXPECT_EQ(paragraph_text(*paragraphs_of(first.footnotes()[1].blocks)[0]), "2second");
    RunFormat const& reference = first.segments[0].sections[1].format;
    EXPECT_EQ(reference.color, reference_color);
    EXPECT_EQ(reference.vertical_align, 1);
    EXPECT_EQ(reference.glyph_kind, 1);
    // A missing note still shows its number.
    auto const& second = *paragraphs[1];
    EXPECT_EQ(second.segments[0].text, "34");
    // A reference without a note does not keep the id it asked for: 99 comes back as 0, with no
    // blocks. It still uses up a number.
    EXPECT_EQ(second.footnotes()[0].id, 0);
    EXPECT_TRUE(second.footnotes()[0].blocks.empty());
    // The note referred to twice is framed anew for each reference, with that reference's number,
    // so its first framing reads "2second" and this one "4second".
    EXPECT_EQ(paragraph_text(*paragraphs_of(second.footnotes()[1].blocks)[0]), "4second");
}

TEST(RunFraming, EndnotesAreRomanThenDecimalAndKeepTheirNote)
{
    std::string references;
    // 4001 references go just past 3999, the largest number that the usual Roman letters can
    // write.
    for (int i = 0; i < 4001; ++i)
        references += "<w:endnoteReference w:id=\"5\"/>";
    auto stages = framed_body(paragraph(run_xml(references)), {}, "<w:endnote w:id=\"5\"><w:p><w:r><w:endnoteRef/></w:r></w:p></w:endnote>");
    auto const& p = first_paragraph(stages);
    // The numbers stand without separators: i, ii, iii, iv and v run together.
    EXPECT_TRUE(p.segments[0].text.starts_with("iiiiiiivv"));
    EXPECT_TRUE(p.segments[0].text.ends_with("mmmcmxcix40004001"));
    ASSERT_EQ(p.endnotes().size(), 4001u);
    EXPECT_EQ(p.endnotes()[3999].id, 5);
    // Entries count from 0 and numbers from 1, so entry 3 is note iv and entry 3999 is note 4000.
    // Each holds its own framing of the same note, with its own number in it.
    EXPECT_EQ(paragraph_text(*paragraphs_of(p.endnotes()[3].blocks)[0]), "iv");
    EXPECT_EQ(paragraph_text(*paragraphs_of(p.endnotes()[3999].blocks)[0]), "4000");
}

// Framing a note frames its references too, so a note that names itself would recurse without end.
// The inner reference must stay as an entry but bring no blocks.
TEST(RunFraming, ANoteThatRefersToItselfIsFramedOnce)
{
    auto stages = framed_body(paragraph(run_xml("<w:footnoteReference w:id=\"1\"/>")),
        "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p></w:footnote>",
        {}, "<w:comment w:id=\"3\" w:author=\"A\"><w:p><w:r><w:commentReference w:id=\"3\"/></w:r></w:p></w:comment>");
    // at(0) throws when the entry is missing, which gtest reports as a failure, while indexing an
    // empty vector would be undefined behaviour.
    auto const& note = first_paragraph(stages).footnotes().at(0);
    auto inner = paragraphs_of(note.blocks);
    ASSERT_EQ(inner.size(), 1u);
    ASSERT_EQ(inner[0]->footnotes().size(), 1u);
    // The id is kept here, which tells a note cut short inside itself from a missing one, whose id
    // becomes 0.
    EXPECT_EQ(inner[0]->footnotes()[0].id, 1);
    EXPECT_TRUE(inner[0]->footnotes()[0].blocks.empty());

    // The same rule holds for a comment that refers to itself.
    auto comment = framed_body(paragraph(run_xml("<w:commentReference w:id=\"3\"/>")), {}, {},
        "<w:comment w:id=\"3\" w:author=\"A\"><w:p><w:r><w:commentReference w:id=\"3\"/></w:r></w:p></w:comment>");
    auto const& entry = first_paragraph(comment).comments().at(0);
    auto comment_paragraphs = paragraphs_of(entry.blocks);
    ASSERT_EQ(comment_paragraphs.size(), 1u);
    EXPECT_TRUE(comment_paragraphs[0]->comments().at(0).blocks.empty());
}

TEST(RunFraming, CommentReferenceBringsTheCommentWithItsHeader)
{
    std::string body = paragraph("<w:commentRangeStart w:id=\"5\"/>" + run_xml(text("abc")) + run_xml(text("d\u00e9f")) + "<w:commentRangeEnd w:id=\"5\"/>" + run_xml("<w:commentReference w:id=\"5\"/>"));
    std::string comments = "<w:comment w:id=\"5\" w:author=\"Ann &amp; Co\" w:date=\"2024-01-05T09:30:00Z\">" + paragraph(run_xml(text("Check this"))) + "</w:comment>";
    auto stages = framed_body(body, {}, {}, comments);
    auto const& p = first_paragraph(stages);
    ASSERT_EQ(p.comments().size(), 1u);
    auto const& comment = p.comments()[0];
    EXPECT_EQ(comment.id, 5);
    EXPECT_EQ(comment.range_start, 0u);
    // The range's end counts bytes: "abc" takes 3 and "déf" takes 4, since é is two bytes in
    // UTF-8. The anchor stands at the same place but is expected to be 6, the number of
    // characters, so the two must not be compared directly.
    EXPECT_EQ(comment.range_end, 7u);
    EXPECT_EQ(comment.anchor, 6u);
    ASSERT_TRUE(comment.header);
    EXPECT_EQ(paragraph_text(*comment.header), "Ann & Co on 05 January 2024, 09:30");
    // The header and the comment's own blocks are both set in by 4 units from the edge of the
    // paragraph that refers to them.
    EXPECT_EQ(comment.header->x0, p.x0 + 4);
    EXPECT_EQ(comment.header->x1, p.x1 - 4);
    auto header_sections = sections_of(comment.header->segments[0]);
    // Author and date are separate sections in different colours; the " on " belongs to the
    // date's.
    EXPECT_EQ(header_sections[0], "Ann & Co Noto 12.5 #3794ffff");
    EXPECT_EQ(header_sections[1], " on 05 January 2024, 09:30 Noto 12.5 #646464ff");
    EXPECT_EQ(paragraph_text(*paragraphs_of(comment.blocks)[0]), "Check this");
    EXPECT_EQ(paragraphs_of(comment.blocks)[0]->x0, p.x0 + 4);
    // The reference leaves one empty marker in the text.
    EXPECT_EQ(p.segments[0].text, "abcd\u00e9f");
    // Each run of the range has its own section although their formats match, so the reference's
    // marker is the third.
    EXPECT_EQ(p.segments[0].sections[2].format->glyph_kind, 4);
}

// No author's name, or a blank one: the header is the date alone, with no space before it.
TEST(RunFraming, ACommentWithoutAnAuthorShowsItsDateAlone)
{
    // Each string is the unfinished start of a w:comment tag, with the author absent, empty or
    // blank; the date and the closing bracket are added below.
    for (std::string author : { "<w:comment w:id=\"5\"", "<w:comment w:id=\"5\" w:author=\"\"", "<w:comment w:id=\"5\" w:author=\"  \"" }) {
        std::string body = paragraph(run_xml(text("abc")) + run_xml("<w:commentReference w:id=\"5\"/>"));
        std::string comments = author + " w:date=\"2026-12-19T09:30:00Z\">" + paragraph(run_xml(text("Check"))) + "</w:comment>";
        auto stages = framed_body(body, {}, {}, comments);
        auto const& comment = first_paragraph(stages).comments().at(0);
        ASSERT_TRUE(comment.header) << author;
        EXPECT_EQ(paragraph_text(*comment.header), "19 December 2026, 09:30") << author;
        auto header_sections = sections_of(comment.header->segments[0]);
        ASSERT_FALSE(header_sections.empty()) << author;
        EXPECT_EQ(header_sections[0], "19 December 2026, 09:30 Noto 12.5 #646464ff") << author;
        for (auto const& section : header_sections)
            EXPECT_EQ(section.find("#3794ffff"), std::string::npos) << author << ": " << section;
    }
}

TEST(RunFraming, CommentWithoutDateOrPartKeepsItsEntry)
{
    // "yesterday" is not a date that can be read, so the header falls back to the author alone,
    // without " on ".
    auto undated = framed_body(paragraph(run_xml("<w:commentReference w:id=\"1\"/>")), {}, {}, "<w:comment w:id=\"1\" w:author=\"Bo\" w:date=\"yesterday\"/>");
    EXPECT_EQ(paragraph_text(*first_paragraph(undated).comments()[0].header), "Bo");
    auto missing = framed_body(paragraph(run_xml(text("x")) + run_xml("<w:commentReference w:id=\"9\"/>")));
    auto const& entry = first_paragraph(missing).comments().at(0);
    // A comment that isn't in the package still leaves an entry with its anchor, but no header.
    // Code that reads the header must test it first, as the check here does.
    EXPECT_FALSE(entry.header);
    EXPECT_TRUE(entry.blocks.empty());
    EXPECT_EQ(entry.anchor, 1u);
}

TEST(RunFraming, RunsOfOneFormatShareItsRecord)
{
    // Two paragraphs of plain, bold, plain runs: the plain runs of both share one record, the
    // bold ones another, and equal formats read equal whichever record they hold.
    std::string const bold = "<w:r><w:rPr><w:b/></w:rPr>" + text("bold") + "</w:r>";
    std::string const body = paragraph(run_xml(text("one ")) + bold + run_xml(text(" two"))) + paragraph(run_xml(text("three ")) + bold);
    auto stages = framed_body(body);
    auto paragraphs = body_paragraphs(stages.framed);
    ASSERT_EQ(paragraphs.size(), 2u);
    auto const& first = paragraphs[0]->segments.at(0).sections;
    auto const& second = paragraphs[1]->segments.at(0).sections;
    // The count is a lower bound because the paragraph mark may add a section after the text.
    ASSERT_GE(first.size(), 3u);
    ASSERT_GE(second.size(), 2u);
    // Taking the address of the dereferenced format shows whether two sections hold the same
    // record; comparing the formats themselves would also succeed for equal copies.
    EXPECT_EQ(&*first[0].format, &*first[2].format);
    EXPECT_EQ(&*first[0].format, &*second[0].format);
    EXPECT_EQ(&*first[1].format, &*second[1].format);
    EXPECT_NE(&*first[0].format, &*first[1].format);
    EXPECT_TRUE(first[1].format->bold);
    EXPECT_FALSE(first[0].format->bold);

    // A format changed through one section leaves the others as they were.
    SharedRunFormat changed = first[0].format;
    // The copy above still shares its record, so edit() has to give it one of its own before it
    // hands out something writable. Otherwise the italic would show up in each section that shares
    // the plain format.
    changed.edit().italic = true;
    EXPECT_TRUE(changed->italic);
    EXPECT_FALSE(first[2].format->italic);
    EXPECT_FALSE(changed == first[2].format);
    // A new record is built from a copy of the format's value, so it is equal to the old one by
    // its contents and not by its address.
    EXPECT_TRUE(SharedRunFormat(RunFormat(first[0].format)) == first[2].format);
}
