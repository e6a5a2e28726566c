/*
 * Checks how a numbering id and level index, or a paragraph's properties, lead to a numbering
 * level, and what that level then adds to a styled paragraph. The first three tests read the same
 * two XML parts below, so changing one definition there can shift expectations in several tables.
 * A lookup goes from instance to definition, through a numbering style where the definition links
 * to one, and then applies the overrides of the instance it ended at. The last test stands apart
 * and checks only Roman numeral formatting.
 */
#include "StyleFixture.h"

#include "docx/elements/numbering/Lvl.h"
#include "docx/style/NumberingIndex.h"
#include "docx/style/Roman.h"

#include <gtest/gtest.h>

using namespace quarvel::docx;
using quarvel::docx::test::StyleFixture;

namespace {

// ListHeading brings a w:numPr but no level names it; level 0 names its parent Heading, so that
// level is found only by walking up the chain. LegalList leads on to instance 5. LoopList leads to
// instance 7, whose definition links back to LoopList.
constexpr char const* styles = "<w:styles>"
                               "<w:style w:styleId=\"ListHeading\"><w:basedOn w:val=\"Heading\"/><w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr></w:style>"
                               "<w:style w:styleId=\"Heading\"/>"
                               "<w:style w:type=\"numbering\" w:styleId=\"LegalList\"><w:pPr><w:numPr><w:numId w:val=\"5\"/></w:numPr></w:pPr></w:style>"
                               "<w:style w:type=\"numbering\" w:styleId=\"LoopList\"><w:pPr><w:numPr><w:numId w:val=\"7\"/></w:numPr></w:pPr></w:style>"
                               "</w:styles>";

// Instance 1 appears twice: the first points to definition 0, the second to definition 2, whose
// level 0 is upperRoman, so a decimal result shows that the first of an id counts. Instance 2
// reaches its levels only by the link: definition 1, LegalList, instance 5, definition 2.
// Instances 6 and 8 are dead ends, one without a definition id and one naming a definition that
// does not exist.
constexpr char const* numbering = "<w:numbering>"
                                  "<w:abstractNum w:abstractNumId=\"0\">"
                                  "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:pStyle w:val=\"Heading\"/>"
                                  "<w:lvlText w:val=\"%1.\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr><w:rPr><w:b/></w:rPr></w:lvl>"
                                  "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"lowerLetter\"/><w:lvlText w:val=\"%2)\"/><w:pPr><w:ind w:left=\"1440\"/></w:pPr></w:lvl>"
                                  "<w:lvl w:ilvl=\"9\"><w:numFmt w:val=\"bullet\"/></w:lvl>"
                                  "</w:abstractNum>"
                                  "<w:abstractNum w:abstractNumId=\"1\"><w:numStyleLink w:val=\"LegalList\"/></w:abstractNum>"
                                  "<w:abstractNum w:abstractNumId=\"2\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"upperRoman\"/></w:lvl>"
                                  "<w:lvl w:ilvl=\"3\"><w:numFmt w:val=\"koreanLegal\"/></w:lvl></w:abstractNum>"
                                  "<w:abstractNum w:abstractNumId=\"3\"><w:numStyleLink w:val=\"LoopList\"/></w:abstractNum>"
                                  "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"1\"><w:startOverride w:val=\"4\"/>"
                                  "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"upperLetter\"/></w:lvl></w:lvlOverride>"
                                  "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"9\"/></w:lvlOverride></w:num>"
                                  "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"2\"/></w:num>"
                                  "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/><w:lvlOverride w:ilvl=\"0\"><w:lvl w:ilvl=\"0\"/></w:lvlOverride></w:num>"
                                  "<w:num w:numId=\"5\"><w:abstractNumId w:val=\"2\"/></w:num>"
                                  "<w:num w:numId=\"6\"/>"
                                  "<w:num w:numId=\"7\"><w:abstractNumId w:val=\"3\"/></w:num>"
                                  "<w:num w:numId=\"8\"><w:abstractNumId w:val=\"42\"/></w:num>"
                                  "</w:numbering>";

}

TEST(NumberingLookup, LevelOfAnInstance)
{
    StyleFixture fixture(styles, numbering);
    // The index needs the style sheet to follow a w:numStyleLink, which names a style and not an
    // instance.
    StyleSheet sheet(fixture.docx.styles);
    NumberingIndex index(fixture.docx.numbering, sheet);
    struct Case {
        char const* name;
        uint64_t num_id;
        int64_t ilvl;
        std::optional<ST_NumberFormat> format;
        // Kept apart from the format because an override may change only the start: level 0 of
        // instance 1 stays the definition's decimal level and still reports 9.
        std::optional<int64_t> start_override;
    };
    // For instance 1, level 1 takes both upperLetter and start 4 from one override, replacing the
    // definition's lowerLetter. Index 9 finds nothing although definition 0 does hold a w:lvl with
    // that index, since levels run from 0 to 8.
    Case const cases[] = {
        { "the definition's level", 1, 0, ST_NumberFormat::Decimal, 9 },
        { "the override's level", 1, 1, ST_NumberFormat::UpperLetter, 4 },
        { "no such level", 1, 2, std::nullopt, std::nullopt },
        { "an index beyond 8 has no numbering", 1, 9, std::nullopt, std::nullopt },
        { "a negative index has no numbering", 1, -1, std::nullopt, std::nullopt },
        { "a numbering style's instance, without the first instance's overrides", 2, 3, ST_NumberFormat::KoreanLegal, std::nullopt },
        { "no w:abstractNumId", 6, 0, std::nullopt, std::nullopt },
        { "a missing definition", 8, 0, std::nullopt, std::nullopt },
        { "a missing instance", 99, 0, std::nullopt, std::nullopt },
        { "a w:numStyleLink cycle ends", 7, 0, std::nullopt, std::nullopt },
    };
    for (auto const& test : cases) {
        auto level = index.level(test.num_id, test.ilvl);
        EXPECT_EQ(level.has_value(), test.format.has_value()) << test.name;
        // The expectation above does not end the test on a mismatch, so this keeps an empty level
        // or format from being read below.
        if (!level || !test.format)
            continue;
        EXPECT_EQ(level->lvl->number_format(), test.format) << test.name;
        // The cast never sees a negative index, because the case with -1 expects no level and has
        // already been passed over.
        EXPECT_EQ(level->index, static_cast<uint64_t>(test.ilvl)) << test.name;
        EXPECT_EQ(level->start_override, test.start_override) << test.name;
    }
    // Through the link, the level is that of instance 5, index as asked.
    auto linked = numbering_level(fixture.docx, 2, 3);
    // An assertion and not an expectation, since the next lines read through the result.
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->level(), 3u);
    EXPECT_EQ(linked->number_format(), ST_NumberFormat::KoreanLegal);
    // Instance 2 was asked for, but the level reports the instance and definition it was really
    // found in, 5 and 2.
    EXPECT_EQ(index.level(2, 3)->num_id, 5u);
    EXPECT_EQ(index.level(2, 3)->abstract_num_id, 2u);
}

// Here the level index may be absent from the paragraph, in which case the paragraph style has to
// decide it.
TEST(NumberingLookup, LevelOfAParagraph)
{
    StyleFixture fixture(styles, numbering);
    struct Case {
        char const* name;
        char const* properties;
        std::optional<uint64_t> level;
    };
    // A missing w:ilvl is not read as level 0: with w:numId 1 alone there is no level, and a style
    // helps only if a level names it or one of its ancestors. ListHeading leads to Heading, which
    // level 0 names, so the answer is 0.
    Case const cases[] = {
        { "no numbering", "<w:pPr/>", std::nullopt },
        { "w:numId 0", "<w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"0\"/></w:numPr></w:pPr>", std::nullopt },
        { "no w:numId", "<w:pPr><w:numPr><w:ilvl w:val=\"0\"/></w:numPr></w:pPr>", std::nullopt },
        { "by w:ilvl", "<w:pPr><w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>", 1 },
        { "without w:ilvl or style", "<w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr>", std::nullopt },
        // The level tied to the paragraph style's parent.
        { "by the style chain", "<w:pPr><w:pStyle w:val=\"ListHeading\"/><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr>", 0 },
        { "by a style no level names", "<w:pPr><w:pStyle w:val=\"Other\"/><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr>", std::nullopt },
    };
    for (auto const& test : cases) {
        // XML that does not parse to the expected record is reported as a failure and gives an
        // empty record, so the loop goes on with the next case.
        auto properties = StyleFixture::read_root<PPr>(test.properties);
        auto level = paragraph_numbering_level(fixture.docx, properties);
        EXPECT_EQ(level.has_value(), test.level.has_value()) << test.name;
        if (level && test.level) {
            EXPECT_EQ(level->level(), *test.level) << test.name;
        }
    }
}

// The level acts as one more source of paragraph properties, after the paragraph's own.
TEST(NumberingLookup, NumberedParagraphTakesItsLevelsParagraphProperties)
{
    StyleFixture fixture(styles, numbering);
    struct Case {
        char const* name;
        char const* body;
        char const* styled;
    };
    // In the first case the paragraph keeps its left of 100 over the level's 720 and gains only
    // the hanging 360. In the last one the override's level replaces the definition's level 1
    // whole, so the left of 1440 is not applied.
    Case const cases[] = {
        // The level's indentation fills what the paragraph leaves unset; its run properties are
        // for the label, not the paragraph.
        { "own w:numPr", "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr><w:ind w:left=\"100\"/></w:pPr></w:p>",
            "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\" /><w:numId w:val=\"1\" /></w:numPr><w:ind w:left=\"100\" w:hanging=\"360\" /></w:pPr></w:p>" },
        // The w:numPr comes from the style; the level is then found by the style chain.
        { "w:numPr from the style", "<w:p><w:pPr><w:pStyle w:val=\"ListHeading\"/></w:pPr></w:p>",
            "<w:p><w:pPr><w:pStyle w:val=\"ListHeading\" /><w:numPr><w:numId w:val=\"1\" /></w:numPr><w:ind w:left=\"720\" w:hanging=\"360\" /></w:pPr></w:p>" },
        { "w:numId 0 under a numbered style keeps its 0 and has no level",
            "<w:p><w:pPr><w:pStyle w:val=\"ListHeading\"/><w:numPr><w:numId w:val=\"0\"/></w:numPr></w:pPr></w:p>",
            "<w:p><w:pPr><w:pStyle w:val=\"ListHeading\" /><w:numPr><w:numId w:val=\"0\" /></w:numPr></w:pPr></w:p>" },
        { "an override's level", "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr></w:p>",
            "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"1\" /><w:numId w:val=\"1\" /></w:numPr></w:pPr></w:p>" },
    };
    for (auto const& test : cases)
        EXPECT_EQ(fixture.styled(test.body), test.styled) << test.name;
}

// Numerals exist for 1 to 3999 only; both ends of that range and their neighbours are in the
// table.
TEST(RomanNumerals, Table)
{
    struct Case {
        uint64_t number;
        std::optional<std::string> numerals;
    };
    // The subtractive pairs are covered one by one and then together: 1994 is M, CM, XC and IV,
    // for 1000, 900, 90 and 4.
    Case const cases[] = {
        { 0, std::nullopt }, { 1, "I" }, { 4, "IV" }, { 9, "IX" }, { 14, "XIV" }, { 40, "XL" }, { 90, "XC" }, { 400, "CD" },
        { 1994, "MCMXCIV" }, { 3999, "MMMCMXCIX" }, { 4000, std::nullopt }, { UINT64_MAX, std::nullopt },
    };
    for (auto const& test : cases)
        EXPECT_EQ(format_roman(test.number), test.numerals) << test.number;
}
