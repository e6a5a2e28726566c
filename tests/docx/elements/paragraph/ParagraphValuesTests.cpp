/*
 * Checks single-value paragraph properties: toggles, the style name and the alignment. Two sides
 * are kept apart throughout: the text of w:val, which must be written back as it was read, and the
 * meaning drawn from it by toggle_is_on or value_or. An unknown word therefore still has a meaning
 * for the reader without its spelling being changed in the output.
 */
#include "docx/elements/run/RoundTripCase.h"

#include "docx/core/ShapeRecords.h"

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(ParagraphToggles, WriteTheirValueAsRead)
{
    // These elements hold w:val apart from their other attributes and write it first, which is why
    // w14:paraId changes places with it in one case below. An empty w:val is not the same as a
    // missing one and is written back as empty.
    expect_round_trips({
        { "<w:keepLines/>", "<w:keepLines />" },
        { "<w:keepNext w:val=\"0\"/>", "<w:keepNext w:val=\"0\" />" },
        { "<w:pageBreakBefore w:val=\"1\"/>", "<w:pageBreakBefore w:val=\"1\" />" },
        { "<w:suppressLineNumbers w:val=\"on\"/>", "<w:suppressLineNumbers w:val=\"on\" />" },
        { "<w:suppressAutoHyphens w:val=\"off\"/>", "<w:suppressAutoHyphens w:val=\"off\" />" },
        { "<w:snapToGrid w:val=\"false\"/>", "<w:snapToGrid w:val=\"false\" />" },
        // Words it does not know stay as written: a "False" must not become on.
        { "<w:widowControl w:val=\"False\"/>", "<w:widowControl w:val=\"False\" />" },
        { "<w:widowControl w:val=\"yes\"/>", "<w:widowControl w:val=\"yes\" />" },
        { "<w:pageBreakBefore w:val=\"\"/>", "<w:pageBreakBefore w:val=\"\" />" },
        // Other attributes are kept; content is passed over.
        { "<w:keepNext w14:paraId=\"1\" w:val=\"true\"/>", "<w:keepNext w:val=\"true\" w14:paraId=\"1\" />" },
        { "<w:keepNext w:val=\"on\">x</w:keepNext>", "<w:keepNext w:val=\"on\" />" },
        { "<w:keepLines><w:b></w:b></w:keepLines>", "<w:keepLines />" },
        { "<w:snapToGrid>", "<w:snapToGrid />", { "expected to see a closing tag for: w:snapToGrid" } },
    });
}

TEST(ParagraphToggles, TellOnFromOff)
{
    struct Case {
        char const* xml;
        bool on;
    };
    // The words for off are matched without regard to case, so "False" and "OFF" are off. What is
    // not a word for off counts as on here, including the empty string and a missing w:val.
    Case const cases[] = {
        { "<w:keepNext/>", true }, { "<w:keepNext w:val=\"1\"/>", true }, { "<w:keepNext w:val=\"true\"/>", true },
        { "<w:keepNext w:val=\"on\"/>", true }, { "<w:keepNext w:val=\"0\"/>", false }, { "<w:keepNext w:val=\"false\"/>", false },
        { "<w:keepNext w:val=\"off\"/>", false }, { "<w:keepNext w:val=\"False\"/>", false }, { "<w:keepNext w:val=\"OFF\"/>", false },
        { "<w:keepNext w:val=\"TRUE\"/>", true }, { "<w:keepNext w:val=\"\"/>", true },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        auto const* toggle = root_as<KeepNext>(result);
        ASSERT_TRUE(toggle) << c.xml;
        // The trace of the XML is needed because the loop would otherwise report only true against
        // false.
        EXPECT_EQ(toggle_is_on(toggle->val), c.on) << c.xml;
    }
}

TEST(PStyleAndJc, WriteTheirValueAsRead)
{
    // The value is kept in its escaped form: "A&amp;B" comes back as it was. A quote that stood
    // between apostrophes must become &quot;, since the writer puts double quotes around values
    // and the bare character would end the value early.
    expect_round_trips({
        { "<w:pStyle w:val=\"Heading1\"/>", "<w:pStyle w:val=\"Heading1\" />" },
        { "<w:pStyle/>", "<w:pStyle />" },
        { "<w:pStyle w:val=\"\"/>", "<w:pStyle w:val=\"\" />" },
        { "<w:pStyle w:val=\"A&amp;B\" x:y=\"1\"/>", "<w:pStyle w:val=\"A&amp;B\" x:y=\"1\" />" },
        { "<w:pStyle w:val='a\"b'/>", "<w:pStyle w:val=\"a&quot;b\" />" },
        { "<w:jc w:val=\"both\"/>", "<w:jc w:val=\"both\" />" },
        { "<w:jc w:val=\"start\"/>", "<w:jc w:val=\"start\" />" },
        { "<w:jc w:val=\"justify\"/>", "<w:jc w:val=\"justify\" />" },
        { "<w:jc/>", "<w:jc />" },
        { "<w:jc w:val=\"center\"></w:jc>", "<w:jc w:val=\"center\" />" },
        { "<w:jc w:val=\"center\"><w:b></w:b></w:jc>", "<w:jc w:val=\"center\" />" },
        { "<w:pStyle w:val=\"A\">", "<w:pStyle w:val=\"A\" />", { "expected to see a closing tag for: w:pStyle" } },
    });
}

TEST(PStyleAndJc, ReadValues)
{
    struct Case {
        char const* xml;
        ST_Jc jc;
    };
    // start and left, like end and right, are read as separate values and not folded together.
    // Matching is exact here, unlike the toggles' words for off: "Center" with a capital is
    // unknown and falls back to Left, as does a missing w:val.
    Case const cases[] = {
        { "<w:jc w:val=\"start\"/>", ST_Jc::Start }, { "<w:jc w:val=\"left\"/>", ST_Jc::Left }, { "<w:jc w:val=\"end\"/>", ST_Jc::End },
        { "<w:jc w:val=\"right\"/>", ST_Jc::Right }, { "<w:jc w:val=\"thaiDistribute\"/>", ST_Jc::ThaiDistribute },
        { "<w:jc w:val=\"Center\"/>", ST_Jc::Left }, { "<w:jc/>", ST_Jc::Left },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        auto const* jc = root_as<Jc>(result);
        ASSERT_TRUE(jc) << c.xml;
        // Left is the fallback passed in by this call, so a result of Left does not tell a written
        // "left" from an unknown or missing value; where that matters, look at the text or at
        // present().
        EXPECT_EQ(jc->val.value_or(ST_Jc::Left), c.jc) << c.xml;
    }
    auto style = read("<w:pStyle w:val=\"A&amp;B\"/>");
    // text() gives the value as it stood in the XML, with the reference not decoded: a caller who
    // wants "A&B" has to decode it.
    EXPECT_EQ(root_as<PStyle>(style)->val.text(), "A&amp;B");
}
