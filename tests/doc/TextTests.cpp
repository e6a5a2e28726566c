/*
 * Runs documents and bare text through the reader and compares the resulting model, dumped as
 * text, with the paragraphs and runs expected. The helper read builds a complete file, reads it
 * with doc_read and dumps the body or the error. StoryWalk leaves the file out and drives TextWalk
 * directly, for notes, text boxes, headers and section breaks whose boundaries a test sets by
 * hand. Its paragraphs then pass through DocxRecords and build_tables before they are dumped, so
 * the walk has to be complete before any story is printed.
 */
#include "DocBuilder.h"
#include "doc/DocReader.h"
#include "doc/DocxRecords.h"
#include "doc/ModelDump.h"
#include "doc/Tables.h"
#include "doc/TextWalk.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quarvel::doc;
using namespace quarvel::doc::test;

namespace {

// An error becomes text with a prefix, so that one column of a case table can hold both good and
// failing outcomes.
std::string read(DocBuilder const& doc)
{
    auto model = doc_read(doc.build());
    return model.is_error() ? "error: " + model.error().message() : dump_story(model->body);
}

std::u16string repeat(char16_t c, size_t n)
{
    return std::u16string(n, c);
}

}

TEST(Text, ParagraphsBreaksAndTheOpenParagraph)
{
    struct Case {
        std::u16string text;
        char const* body;
    };
    // Text without a closing mark gives no paragraph at all. A form feed ends its paragraph and
    // its break is put ahead of the text, while \x0E ends the paragraph before it and the break
    // opens the next one. The literal is split after \x0E because the b that follows would be read
    // as one more hex digit.
    Case const cases[] = {
        { u"abc\r", "p <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"abc\"\n" },
        { u"abc", "" },
        { u"abc\f", "p <w:pPr><w:rPr /></w:pPr>\n  r <w:br w:type=\"page\" />\n  r <w:rPr /> \"abc\"\n" },
        { u"a\vb\r", "p <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"a\"\n  r <w:rPr /> <w:br w:type=\"textWrapping\" />\n  r <w:rPr /> \"b\"\n" },
        { u"a\x0E" u"b\r", "p <w:pPr />\n  r <w:rPr /> \"a\"\np <w:pPr><w:rPr /></w:pPr>\n  r <w:br w:type=\"page\" />\n  r <w:rPr /> \"b\"\n" },
        { u"a\tb\r", "p <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"a\"\n  r <w:rPr /> <w:tab />\n  r <w:rPr /> \"b\"\n" },
    };
    for (auto const& c : cases) {
        DocBuilder doc;
        doc.text = c.text;
        EXPECT_EQ(read(doc), c.body);
    }
}

TEST(Text, Characters)
{
    struct Case {
        std::u16string text;
        bool compressed;
        char const* body;
    };
    // Compressed text has one byte per character, and 0x93 and 0x94 stand for curly quotes there.
    // In 16-bit text a surrogate pair becomes one character and each lone half U+FFFD. The
    // controls 3, 1 and 8 vanish without splitting the run, whereas the two hyphen controls become
    // runs of their own.
    Case const cases[] = {
        { u"\x93q\x94\r", true, "p <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"\u201cq\u201d\"\n" },
        { u"\xD83D\xDE00|\xD83D|\xDE00\r", false, "p <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"\U0001F600|\uFFFD|\uFFFD\"\n" },
        { u"\xF0B7 x\x03y\x01\x08\r", false, "p <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"\uF0B7 xy\"\n" },
        { u"a\x1E" u"b\x1F" u"c\r", false, "p <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"a\"\n  r <w:rPr /> <w:noBreakHyphen />\n  r <w:rPr /> \"b\"\n  r <w:rPr /> <w:softHyphen />\n  r <w:rPr /> \"c\"\n" },
    };
    for (auto const& c : cases) {
        DocBuilder doc;
        doc.text = c.text;
        doc.compressed = c.compressed;
        EXPECT_EQ(read(doc), c.body);
    }
}

TEST(Text, SymbolsFromTheSymbolModifier)
{
    DocBuilder doc;
    doc.text = u"x((\r";
    doc.fonts = { u"Times New Roman", u"Wingdings" };
    // The operand is little endian: font index 1, which is Wingdings, then character 0xF046. Only
    // the second parenthesis, at position 2, has the modifier and turns into a symbol; the first
    // one stays text, so the character alone must not decide.
    doc.chpx = { { 0, 2, {} }, { 2, 3, sprms({ { 0x6A09, { 1, 0, 0x46, 0xF0 } } }) }, { 3, 4, {} } };
    EXPECT_EQ(read(doc), "p <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"x(\"\n  r <w:rPr /> <w:sym w:font=\"Wingdings\" w:char=\"F046\" />\n");
}

TEST(Text, Fields)
{
    struct Case {
        std::u16string text;
        char const* body;
    };
    // \x13 opens a field, \x14 separates instruction from result and \x15 closes it. Text before
    // the separator is instruction text, text after it is an ordinary run. The space attribute is
    // expected only where an instruction begins or ends with a space, so "B" and "X" go without
    // it.
    Case const cases[] = {
        { u"\x13 PAGE \x14" u"1\x15\r",
            "p <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> <w:fldChar w:fldCharType=\"begin\" />\n  r <w:rPr /> <w:instrText xml:space=\"preserve\"> PAGE </w:instrText>\n"
            "  r <w:fldChar w:fldCharType=\"separate\" />\n  r <w:rPr /> \"1\"\n  r <w:fldChar w:fldCharType=\"end\" />\n" },
        // A field nested in an instruction keeps the outer instruction on both sides of it.
        { u"\x13" u"A \x13" u"B\x14x\x15 C\x14r\x15\r",
            "p <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> <w:fldChar w:fldCharType=\"begin\" />\n  r <w:rPr /> <w:instrText xml:space=\"preserve\">A </w:instrText>\n"
            "  r <w:rPr /> <w:fldChar w:fldCharType=\"begin\" />\n  r <w:rPr /> <w:instrText>B</w:instrText>\n  r <w:fldChar w:fldCharType=\"separate\" />\n"
            "  r <w:rPr /> \"x\"\n  r <w:fldChar w:fldCharType=\"end\" />\n  r <w:rPr /> <w:instrText xml:space=\"preserve\"> C</w:instrText>\n"
            "  r <w:fldChar w:fldCharType=\"separate\" />\n  r <w:rPr /> \"r\"\n  r <w:fldChar w:fldCharType=\"end\" />\n" },
        // Stray separators and ends are ignored; a field without a separator still ends.
        { u"\x14\x15" u"a\x13X\x15\x14\x15\r",
            "p <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"a\"\n  r <w:rPr /> <w:fldChar w:fldCharType=\"begin\" />\n  r <w:rPr /> <w:instrText>X</w:instrText>\n"
            "  r <w:fldChar w:fldCharType=\"end\" />\n" },
    };
    for (auto const& c : cases) {
        DocBuilder doc;
        doc.text = c.text;
        EXPECT_EQ(read(doc), c.body);
    }
}

TEST(Text, FieldsNestedBeyondTheLimitAreDroppedTheirTextKept)
{
    DocBuilder doc;
    // Six of the 70 begins go beyond the limit, so 64 begins and 64 ends remain. The x lies inside
    // open fields that have no separator and is therefore instruction text; y comes after the last
    // end and is plain text again.
    doc.text = repeat(u'\x13', 70) + u"x" + repeat(u'\x15', 70) + u"y\r";
    auto model = doc_read(doc.build());
    ASSERT_FALSE(model.is_error());
    std::string body = dump_story(model->body);
    // Counts the places where the needle starts in the dump. The search resumes one character
    // further on, so it always moves ahead and ends at npos.
    auto count = [&](std::string const& needle) {
        size_t n = 0;
        for (size_t at = body.find(needle); at != std::string::npos; at = body.find(needle, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("fldCharType=\"begin\""), 64u);
    EXPECT_EQ(count("fldCharType=\"end\""), 64u);
    EXPECT_EQ(count("<w:instrText>x</w:instrText>"), 1u);
    EXPECT_EQ(count("\"y\""), 1u);
}

// Rows without their definitions (the cell edges) cannot be built: every cell stays a paragraph
// in its place, the row ends add none (DocTables tests the tables built).
TEST(Text, RowsWithoutDefinitionsStayParagraphs)
{
    DocBuilder doc;
    // Two rows of two cells, then two paragraphs.
    doc.text = u"a\x07" u"b\x07\x07" u"c\x07" u"d\x07\x07" u"after\rtail\r";
    // Both kinds of mark are the character 7, so the text cannot tell them apart. The paragraph
    // properties do: 0x2416 puts a paragraph in a table, and 0x2417 in addition makes its mark the
    // end of a row.
    Bytes in_table = sprms({ { 0x2416, { 1 } } });
    Bytes row_end = sprms({ { 0x2416, { 1 } }, { 0x2417, { 1 } } });
    // The row ends are the single characters at 4 and 9, the second 7 of each pair. Each has a
    // range of its own, since a wider one would turn the cell before it into a row end as well.
    doc.papx = { { 0, 4, 0, in_table }, { 4, 5, 0, row_end }, { 5, 9, 0, in_table }, { 9, 10, 0, row_end }, { 10, 21, 0, {} } };
    std::string expected = "p <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"a\"\n"
                           "p <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"b\"\n"
                           "p <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"c\"\n"
                           "p <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"d\"\n"
                           "p <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"after\"\n"
                           "p <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"tail\"\n";
    EXPECT_EQ(read(doc), expected);

    // A table ending within the last three characters.
    DocBuilder last;
    last.text = u"a\x07\x07" u"b\r";
    // The row ends at position 2 of 5, so only "b" and its mark follow it. They must still come
    // out as a paragraph.
    last.papx = { { 0, 2, 0, in_table }, { 2, 3, 0, row_end }, { 3, 5, 0, {} } };
    EXPECT_EQ(read(last), "p <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"a\"\np <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"b\"\n");
}

TEST(Text, CellMarksAfterParagraphMarks)
{
    Bytes in_table = sprms({ { 0x2416, { 1 } } });
    Bytes row_end = sprms({ { 0x2416, { 1 } }, { 0x2417, { 1 } } });
    // A cell ending in a paragraph mark: the paragraph of the mark, then the empty one the
    // cell mark ends, with its properties.
    DocBuilder doc;
    doc.text = u"t\r\x07\x07";
    // The first 7, at position 2, is a cell mark and gives the empty paragraph. The second, at 3,
    // is the row end and gives none, so two paragraphs are expected and not three.
    doc.papx = { { 0, 3, 0, in_table }, { 3, 4, 0, row_end } };
    auto model = doc_read(doc.build());
    ASSERT_FALSE(model.is_error());
    EXPECT_EQ(dump_story(model->body), "p <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"t\"\np <w:pPr><w:rPr /></w:pPr>\n");

    // A cell mark right after a row-end mark at the very start reads no paragraph before the first.
    DocBuilder first;
    first.text = u"\r\x07x\r";
    // The range over position 0 makes the opening \r the row end. Two marks stand before x, yet
    // one empty paragraph is expected ahead of it.
    first.papx = { { 0, 1, 0, row_end }, { 1, 4, 0, {} } };
    EXPECT_EQ(read(first), "p <w:pPr><w:rPr /></w:pPr>\np <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"x\"\n");
}

TEST(Text, RevisionsCarryIdAuthorAndDate)
{
    DocBuilder doc;
    doc.text = u"abcd\r";
    doc.authors = { u"Ann", u"Bob" };
    // 2023-05-17 09:30 packed as the format does.
    uint32_t dttm = 30 | (9 << 6) | (17 << 11) | (5 << 16) | (123u << 20);
    Bytes date { static_cast<uint8_t>(dttm), static_cast<uint8_t>(dttm >> 8), static_cast<uint8_t>(dttm >> 16), static_cast<uint8_t>(dttm >> 24) };
    // 0x0800 marks a deletion and 0x0801 an insertion; 0x4863 and 0x4804 give their author as an
    // index. Index 1 is Bob. Index 7 lies outside the two names and gives Unknown instead of
    // failing, and the insertion, which has no date modifier, is dumped without one. Ids count up
    // from 1 in document order.
    doc.chpx = { { 0, 2, sprms({ { 0x0800, { 1 } }, { 0x4863, { 1, 0 } }, { 0x6864, date } }) }, { 2, 3, sprms({ { 0x0801, { 1 } }, { 0x4804, { 7, 0 } } }) }, { 3, 5, {} } };
    EXPECT_EQ(read(doc), "p <w:pPr><w:rPr /></w:pPr>\n"
                         "  del id=1 author=Bob date=2023-05-17T09:30:00Z\n    r <w:rPr /> <w:delText>ab</w:delText>\n"
                         "  ins id=2 author=Unknown\n    r <w:rPr /> \"c\"\n"
                         "  r <w:rPr /> \"d\"\n");

    // A deletion on both sides of a field: the part after it gets a container of its own
    // rather than losing its mark.
    DocBuilder around;
    around.text = u"a\x13X\x14y\x15" u"b\r";
    // The field takes up positions 1 to 5 and is not deleted, so the deleted b at 6 cannot join
    // the container of the a at 0. It is expected under id 2.
    around.chpx = { { 0, 1, sprms({ { 0x0800, { 1 } } }) }, { 1, 6, {} }, { 6, 8, sprms({ { 0x0800, { 1 } } }) } };
    std::string body = read(around);
    EXPECT_NE(body.find("  del id=1 author=Unknown\n    r <w:rPr /> <w:delText>a</w:delText>\n"), std::string::npos) << body;
    EXPECT_NE(body.find("  del id=2 author=Unknown\n    r <w:rPr /> <w:delText>b</w:delText>\n"), std::string::npos) << body;

    // Two deletions in a row by different authors are two containers.
    DocBuilder authors;
    authors.text = u"ab\r";
    authors.authors = { u"Ann", u"Bob" };
    // The ranges touch at position 1 and differ only in the author index, so a container may be
    // continued only if the author matches too.
    authors.chpx = { { 0, 1, sprms({ { 0x0800, { 1 } }, { 0x4863, { 0, 0 } } }) }, { 1, 3, sprms({ { 0x0800, { 1 } }, { 0x4863, { 1, 0 } } }) } };
    EXPECT_EQ(read(authors), "p <w:pPr><w:rPr /></w:pPr>\n"
                             "  del id=1 author=Ann\n    r <w:rPr /> <w:delText>a</w:delText>\n  del id=2 author=Bob\n    r <w:rPr /> <w:delText>b</w:delText>\n");

    // Each paragraph gets its own container.
    DocBuilder two;
    two.text = u"a\rb\r";
    // One range covers both paragraphs and their marks, but a container lies inside a paragraph.
    // The same deletion is therefore written twice, with ids 1 and 2.
    two.chpx = { { 0, 4, sprms({ { 0x0800, { 1 } } }) } };
    EXPECT_EQ(read(two), "p <w:pPr><w:rPr /></w:pPr>\n  del id=1 author=Unknown\n    r <w:rPr /> <w:delText>a</w:delText>\n"
                         "p <w:pPr><w:rPr /></w:pPr>\n  del id=2 author=Unknown\n    r <w:rPr /> <w:delText>b</w:delText>\n");
}

TEST(Text, ParagraphMarksOfNumberedParagraphsAndCharacterStyles)
{
    DocBuilder doc;
    doc.text = u"ab\rcd\r";
    doc.styles = { { u"Normal", 1, 0x0FFF, {} }, { u"Strong", 2, 0x0FFF, { sprms({ { 0x0835, { 1 } } }) } } };
    // The first range includes the mark at 2, so bold shows in the paragraph's own rPr as well as
    // in the run. The mark gets b and bCs, the run only b. The style on "c" is written as a
    // reference, index 1 giving Strong, and its bold is not copied into the run.
    doc.chpx = { { 0, 3, sprms({ { 0x0835, { 1 } } }) }, { 3, 4, sprms({ { 0x4A30, { 1, 0 } } }) }, { 4, 6, {} } };
    Bytes numbered = sprms({ { 0x460B, { 1, 0 } } });
    doc.papx = { { 0, 3, 0, numbered }, { 3, 6, 0, numbered } };
    EXPECT_EQ(read(doc), "p <w:pPr><w:numPr><w:numId w:val=\"1\" /></w:numPr><w:rPr><w:b /><w:bCs /></w:rPr></w:pPr>\n  r <w:rPr><w:b /></w:rPr> \"ab\"\n"
                         "p <w:pPr><w:numPr><w:numId w:val=\"1\" /></w:numPr><w:rPr /></w:pPr>\n  r <w:rPr><w:rStyle w:val=\"Strong\" /></w:rPr> \"c\"\n  r <w:rPr /> \"d\"\n");
}

TEST(Text, PieceTable)
{
    struct Case {
        char const* name;
        std::function<void(DocBuilder&)> setup;
        char const* outcome;
    };
    // Puts the given bytes in front of a regular piece table. In that table byte 0 is the marker 2
    // and the next four bytes are the length, which is why an override is written at offset 1; an
    // override of 0 leaves the length alone.
    auto clx_with = [](DocBuilder& doc, Bytes prefix, uint32_t lcb_override = 0) {
        Bytes clx = prefix;
        Bytes piece = doc.one_piece_clx();
        if (lcb_override)
            put32(piece, 1, lcb_override);
        clx.insert(clx.end(), piece.begin(), piece.end());
        doc.clx = clx;
    };
    // A property entry is the byte 1, a 16-bit size and that many bytes. In the first case the
    // size itself is 2, the same value as the piece table's marker, so entries have to be skipped
    // by size; searching for the marker would start at the wrong byte. An empty outcome means a
    // document without text, which is not the same as a refused one.
    std::vector<Case> const cases = {
        { "property entry whose size holds a 2", [&](DocBuilder& d) { clx_with(d, { 1, 2, 0, 0x35, 0x08 }); }, "text" },
        { "property entry with a negative size", [&](DocBuilder& d) { clx_with(d, { 1, 0xFF, 0xFF }); }, "" },
        { "property entry past the Clx", [&](DocBuilder& d) { d.clx = Bytes { 1, 50, 0, 2 }; }, "" },
        { "piece table of lcb 15", [&](DocBuilder& d) { clx_with(d, {}, 15); }, "" },
        { "no piece table", [&](DocBuilder& d) { d.clx = Bytes {}; }, "" },
        { "piece table claiming more pieces than it holds", [&](DocBuilder& d) { clx_with(d, {}, 0x7FFFFFF0); }, "error: Invalid PCD range" },
        { "falling CPs", [&](DocBuilder& d) {
             Bytes clx { 2 };
             // Two pieces need three positions and two 8-byte records: 3 * 4 + 2 * 8 = 28. The
             // length is thus right, and only the fall from 4 to 2 can cause the error.
             append32(clx, 28);
             for (uint32_t v : { 0u, 4u, 2u })
                 append32(clx, v);
             for (int i = 0; i < 2; ++i) {
                 append16(clx, 0);
                 append32(clx, 0x400);
                 append16(clx, 0);
             }
             d.clx = clx;
         },
            "error: Invalid PCD range" },
        { "text outside the stream", [&](DocBuilder& d) {
             Bytes clx = d.one_piece_clx();
             // The marker, the length and two positions take 1 + 4 + 8 = 13 bytes. Two more bytes
             // into the piece record comes its text offset, at 15.
             put32(clx, 15, 0x3FFFFFF0);
             d.clx = clx;
         },
            "error: Invalid PCD offset" },
    };
    for (auto const& c : cases) {
        DocBuilder doc;
        doc.text = u"text\r";
        c.setup(doc);
        std::string body = read(doc);
        // Shortens a body that contains the quoted text to a single word, so the cases need not
        // spell out the dump. Errors and other bodies pass unchanged and show up in full when a
        // case fails.
        std::string outcome = body.rfind("error", 0) == 0 ? body : (body.find("\"text\"") != std::string::npos ? "text" : body);
        EXPECT_EQ(outcome, c.outcome) << c.name;
    }

    // A Clx beyond the end of the table stream refuses the file.
    DocBuilder outside;
    outside.text = u"text\r";
    Bytes word = outside.word_document();
    Bytes table = outside.table_stream();
    // The second half of pair 33 is the length of the Clx. One more than the whole table stream is
    // too long whatever the offset is.
    put32(word, 0x9A + 8 * 33 + 4, static_cast<uint32_t>(table.size() + 1));
    CompoundFileBuilder file;
    file.add_stream("WordDocument", word);
    file.add_stream("0Table", table);
    auto model = doc_read(file.build());
    ASSERT_TRUE(model.is_error());
    EXPECT_EQ(model.error().message(), "Invalid PCD range");
}

TEST(Text, CharactersBeyondTheStoriesAreNotWalked)
{
    DocBuilder doc;
    doc.text = u"ab\rcd\r";
    // The FIB's stories hold three characters; the piece holds six.
    Bytes word = doc.word_document();
    // The 32-bit value at 0x4C is the length of the main text. The streams are put into the file
    // by hand here because the header has to be changed after the builder has made it.
    put32(word, 0x4C, 3);
    CompoundFileBuilder file;
    file.add_stream("WordDocument", word);
    file.add_stream("0Table", doc.table_stream());
    auto model = doc_read(file.build());
    ASSERT_FALSE(model.is_error());
    EXPECT_EQ(story_text(model->body), "ab\n");
}

namespace {

// Walks text of which the main text is `main_length` characters and the rest notes (or text
// boxes), with the stories prepared as the reader will prepare them.
struct StoryWalk {
    // Holds the main text first and the other stories after it. The caller must set the matching
    // lengths in fib, and size the story lists to the number of bounds less one.
    std::u16string text;
    Fib fib;
    Stories stories;
    std::vector<DocSection> sections;

    // Walks the text, then dumps the main text and after it the footnotes, endnotes, text boxes
    // and headers, each under a line "story". The paragraphs are moved out of stories on the way,
    // so call it once per object; what else the walk has stored there, such as header_anchors, can
    // be checked afterwards.
    std::string walk()
    {
        Bytes word;
        for (char16_t c : text)
            append16(word, c);
        // Empty run lists mean that no character has formatting, so the dumps show only what the
        // characters themselves cause.
        std::vector<ChpxRun> chpx;
        std::vector<PapxRun> papx;
        PropertyLookup lookup(chpx, papx);
        Revisions revisions;
        TextWalk walk(word, fib, lookup, stories, sections, revisions);
        // A single piece covers all characters. It starts at byte 0, as word holds nothing but the
        // text, and is not compressed, to match the two bytes written per character.
        walk.walk({ Piece { 0, static_cast<uint32_t>(text.size()), 0, false } });
        auto body = walk.finish_main();
        std::vector<std::string> const no_fonts;
        std::vector<StyleSlot> const no_styles;
        std::vector<std::string> const no_authors;
        DocxRecords records(no_fonts, no_styles, no_authors, revisions);
        std::string out = dump_story(build_tables(records.flat_story(std::move(body))));
        for (auto* list : { &stories.footnotes, &stories.endnotes, &stories.textboxes, &stories.headers }) {
            for (auto& story : *list)
                out += "story\n" + dump_story(build_tables(records.flat_story(std::move(story.paragraphs))));
        }
        return out;
    }
};

}

TEST(Text, NoteStoriesAndReferences)
{
    StoryWalk notes;
    notes.text = u"a\x02" u"b\x02\r" u"\x02 one\r\x02 two\x13X\x14y\x15\r";
    notes.fib.ccp_text = 5;
    notes.fib.ccp_ftn = static_cast<uint32_t>(notes.text.size()) - 5;
    // References are positions in the main text, and bounds count from the start of the notes.
    // Both marks in the main text are the character 2, so these lists alone decide that the one at
    // 1 is a footnote and the one at 3 an endnote. The two kinds are numbered separately, hence id
    // 1 twice.
    notes.stories.footnote_refs = { 1 };
    notes.stories.endnote_refs = { 3 };
    // The first note is 6 characters long, from 0 to 6. The notes have 17 characters in all, so
    // the bound 20 lies past their end and the second note simply takes the rest. A note's closing
    // \r leaves a new paragraph open, which is the bare p at the end of each story.
    notes.stories.footnote_bounds = { 0, 6, 20 };
    notes.stories.footnotes.resize(2);
    EXPECT_EQ(notes.walk(),
        "p <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"a\"\n  r <w:rPr /> <w:footnoteReference w:id=\"1\" />\n  r <w:rPr /> \"b\"\n  r <w:rPr /> <w:endnoteReference w:id=\"1\" />\n"
        "story\np <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> <w:footnoteRef />\n  r <w:rPr /> \" one\"\np\n"
        "story\np <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> <w:footnoteRef />\n  r <w:rPr /> \" two\"\n  r <w:rPr /> <w:fldChar w:fldCharType=\"begin\" />\n"
        "  r <w:rPr /> <w:instrText>X</w:instrText>\n  r <w:fldChar w:fldCharType=\"separate\" />\n  r <w:rPr /> \"y\"\n  r <w:fldChar w:fldCharType=\"end\" />\np\n");
}

TEST(Text, TextBoxStoriesSkipTheirLastMark)
{
    StoryWalk boxes;
    boxes.text = u"x\r" u"ab\rc\r" u"d\r";
    boxes.fib.ccp_text = 2;
    boxes.fib.ccp_txbx = 7;
    // The boxes are 5 and 2 characters long, so the marks at 4 and 6 are the last of their box.
    // With these skipped, "c" and "d" stay in paragraphs that no mark has closed: they have no
    // pPr, and no empty paragraph follows.
    boxes.stories.textbox_bounds = { 0, 5, 7 };
    boxes.stories.textboxes.resize(2);
    EXPECT_EQ(boxes.walk(), "p <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"x\"\n"
                            "story\np <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"ab\"\np\n  r <w:rPr /> \"c\"\n"
                            "story\np\n  r <w:rPr /> \"d\"\n");
}

TEST(Text, SectionBreaks)
{
    DocSection first;
    first.end_cp = 2;
    first.page_width = 11906;
    std::string const first_sect = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"15840\" /><w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" w:left=\"1800\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\" /></w:sectPr>";
    // A break after text: the section's properties go to a paragraph of their own.
    StoryWalk text;
    text.text = u"a\fb\r";
    text.fib.ccp_text = 4;
    // The section ends at 2, just after the form feed at 1, so that form feed is a section break
    // and gives no page break run. Only the first section's properties appear in the body; those
    // of the last section are not expected there.
    text.sections = { first, DocSection {} };
    EXPECT_EQ(text.walk(), "p <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"a\"\np <w:pPr>" + first_sect + "</w:pPr>\np <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"b\"\n");
    // A break in an empty paragraph carries the properties itself.
    StoryWalk empty;
    empty.text = u"\rx\r";
    empty.fib.ccp_text = 3;
    // The copy already stored in text keeps its 2. In this text the \r at 0 closes the section, so
    // a paragraph mark can end a section as well as a form feed.
    first.end_cp = 1;
    empty.sections = { first, DocSection {} };
    EXPECT_EQ(empty.walk(), "p <w:pPr><w:rPr />" + first_sect + "</w:pPr>\np <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"x\"\n");
    // A break left alone at the end moves onto the paragraph before it.
    StoryWalk last;
    last.text = u"x\f\r";
    last.fib.ccp_text = 3;
    first.end_cp = 2;
    last.sections = { first, DocSection {} };
    EXPECT_EQ(last.walk(), "p <w:pPr><w:rPr />" + first_sect + "</w:pPr>\n  r <w:rPr /> \"x\"\np <w:pPr><w:rPr /></w:pPr>\n");
}

TEST(Text, HeaderStoriesUseTheFieldStackAndKeepCellsApart)
{
    StoryWalk headers;
    // Main text "x", then two header stories: a footer with a PAGE field, then one with a
    // drawn object, a note mark and two table cells.
    headers.text = u"x\r" u"Page \x13 PAGE \x14" u"1\x15\r" u"a\x08\x02" u"b\x07" u"c\x07\r";
    headers.fib.ccp_text = 2;
    headers.fib.ccp_hdd = static_cast<uint32_t>(headers.text.size()) - 2;
    // The footer has 16 characters and the second story 8, which gives 16 + 8 = 24.
    headers.stories.header_bounds = { 0, 16, 24 };
    headers.stories.headers.resize(2);
    // The character 8 leaves nothing in the text, but it ties shape 7, and through the map text
    // box 0, to the place where it stands. The note mark after it is dropped without a trace, so
    // "a" and "b" end up in one run.
    headers.stories.header_anchor_shapes = { 7 };
    headers.stories.header_textbox_of_shape = { { 7, 0 } };
    EXPECT_EQ(headers.walk(), "p <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"x\"\n"
                              "story\np <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"Page \"\n  r <w:rPr /> <w:fldChar w:fldCharType=\"begin\" />\n"
                              "  r <w:rPr /> <w:instrText xml:space=\"preserve\"> PAGE </w:instrText>\n  r <w:fldChar w:fldCharType=\"separate\" />\n"
                              "  r <w:rPr /> \"1\"\n  r <w:fldChar w:fldCharType=\"end\" />\np\n"
                              "story\np <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"ab\"\np <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"c\"\np <w:pPr><w:rPr /></w:pPr>\np\n");
    // These are filled in by the walk, so they can only be checked after walk() has run. The
    // object stands in the first paragraph of the second story, counted from 0.
    ASSERT_EQ(headers.stories.header_anchors.size(), 1u);
    EXPECT_EQ(headers.stories.header_anchors[0].story, 1u);
    EXPECT_EQ(headers.stories.header_anchors[0].paragraph, 0u);
    EXPECT_EQ(headers.stories.header_anchors[0].textbox, 0u);
}

TEST(Text, NoteCellsKeepTheirWordsApart)
{
    StoryWalk notes;
    notes.text = u"a\x02\r" u"\x02 one\x07two\x07\r";
    notes.fib.ccp_text = 3;
    notes.fib.ccp_ftn = static_cast<uint32_t>(notes.text.size()) - 3;
    notes.stories.footnote_refs = { 1 };
    // The note has 11 characters: 6 up to and including the first cell mark, 4 more to the second
    // and the closing \r. A cell mark ends a paragraph here as well; without that "one" and "two"
    // would run together.
    notes.stories.footnote_bounds = { 0, 11 };
    notes.stories.footnotes.resize(1);
    EXPECT_EQ(notes.walk(),
        "p <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"a\"\n  r <w:rPr /> <w:footnoteReference w:id=\"1\" />\n"
        "story\np <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> <w:footnoteRef />\n  r <w:rPr /> \" one\"\np <w:pPr><w:rPr /></w:pPr>\n  r <w:rPr /> \"two\"\np <w:pPr><w:rPr /></w:pPr>\np\n");
}

TEST(Text, NoteRangesOutOfOrderGoToTheFirstThatHoldsTheCharacter)
{
    StoryWalk notes;
    notes.text = u"x\x02\x02\r" u"aaabbbbbbbccccc";
    notes.fib.ccp_text = 4;
    notes.fib.ccp_ftn = 15;
    notes.stories.footnote_refs = { 1, 2 };
    // [0, 10) first, [10, 3) holds nothing, [3, 15) the rest: story 1 gets nothing.
    notes.stories.footnote_bounds = { 0, 10, 3, 15 };
    // Characters 3 to 9 lie in both the first and the third range and go to the first, so the
    // third story starts only at 10, with the five c. The text has no paragraph marks, which
    // leaves the paragraphs open and their p lines bare.
    notes.stories.footnotes.resize(3);
    std::string out = notes.walk();
    EXPECT_NE(out.find("story\np\n  r <w:rPr /> \"aaabbbbbbb\"\nstory\np\nstory\np\n  r <w:rPr /> \"ccccc\"\n"), std::string::npos) << out;
}
