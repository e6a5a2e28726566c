#include "../notes/ExactRoundTrip.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/fields/FldChar.h"
#include "docx/elements/fields/FldSimple.h"
#include "docx/elements/fields/Hyperlink.h"

#include <gtest/gtest.h>

using namespace quarvel::docx;
using quarvel::docx::test::read;

TEST(Field, ReadsAndWritesBackExactly)
{
    char const* const cases[] = {
        "<w:fldChar w:fldCharType=\"begin\" />",
        "<w:fldChar w:fldCharType=\"begin\" w:dirty=\"true\"><w:ffData><w:name w:val=\"Check1\" /></w:ffData></w:fldChar>",
        "<w:fldChar w:fldCharType=\"odd\" />",
        "<w:fldSimple w:instr=\" PAGE \\* MERGEFORMAT \"><w:r><w:t>1</w:t></w:r></w:fldSimple>",
        "<w:fldSimple w:instr=\"DATE\" />",
        "<w:instrText xml:space=\"preserve\"> HYPERLINK &quot;http://a.b/?x=1&amp;y=2&quot; </w:instrText>",
        "<w:instrText>REF _Ref1 \\h</w:instrText>",
        "<w:instrText />",
        "<w:hyperlink w:history=\"1\" r:id=\"rId5\"><w:r><w:t>link</w:t></w:r></w:hyperlink>",
        "<w:hyperlink w:anchor=\"_Toc1\" w:tooltip=\"A &amp; B\" />",
    };
    quarvel::docx::test::expect_typed_exact_round_trip(cases);
}

TEST(Field, InstructionTextIsHeldPlain)
{
    struct Case {
        char const* xml;
        char const* text;
        char const* written;
    };
    Case const cases[] = {
        { "<w:instrText>A &amp; &lt;B&gt; &#65;</w:instrText>", "A & <B> A", "<w:instrText>A &amp; &lt;B&gt; A</w:instrText>" },
        { "<w:instrText>HYPERLINK \"a\"</w:instrText>", "HYPERLINK \"a\"", "<w:instrText>HYPERLINK &quot;a&quot;</w:instrText>" },
        { "<w:instrText><![CDATA[x<y]]></w:instrText>", "x<y", "<w:instrText>x&lt;y</w:instrText>" },
        // A text that starts with a blank gets xml:space on writing.
        { "<w:instrText> PAGE </w:instrText>", " PAGE ", "<w:instrText xml:space=\"preserve\"> PAGE </w:instrText>" },
        // A nested element is kept as a child, written back where it stood in the text.
        { "<w:instrText>A<w:x><w:y/>B</w:x>C</w:instrText>", "AC", "<w:instrText>A<w:x><w:y />B</w:x>C</w:instrText>" },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        auto const* instr = result.root->as<InstrText>();
        ASSERT_TRUE(instr) << c.xml;
        EXPECT_EQ(instr->text, c.text);
        EXPECT_EQ(result.written(), c.written);
    }
    auto made = InstrText::from_text(std::string("\x01 HYPERLINK \"a\"", 15));
    EXPECT_EQ(write_element_to_string(Element::make<InstrText>(std::move(made))), "<w:instrText xml:space=\"preserve\"> HYPERLINK &quot;a&quot;</w:instrText>");
}

TEST(Field, TypedFieldsReadFromTheKeptAttributes)
{
    EXPECT_EQ(read("<w:fldChar w:fldCharType=\"separate\" />").root->as<FldChar>()->char_type(), ST_FldCharType::Separate);
    EXPECT_EQ(read("<w:fldSimple w:instr=\"PAGE\" />").root->as<FldSimple>()->instr, "PAGE");
    auto link = read("<w:hyperlink r:id=\"rId9\" w:anchor=\"a\" />");
    EXPECT_EQ(link.root->as<Hyperlink>()->relationship_id(), "rId9");
    EXPECT_EQ(link.root->as<Hyperlink>()->anchor(), "a");

    Hyperlink hyperlink;
    hyperlink.set_tooltip("Say \"<hi>\" & go");
    hyperlink.set_anchor("_Ref1");
    EXPECT_EQ(write_element_to_string(Element::make<Hyperlink>(std::move(hyperlink))), "<w:hyperlink w:tooltip=\"Say &quot;&lt;hi&gt;&quot; &amp; go\" w:anchor=\"_Ref1\" />");
}
