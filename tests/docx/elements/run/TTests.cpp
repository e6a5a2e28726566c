#include "RoundTripCase.h"

#include "docx/elements/run/T.h"

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(T, ReadsPlainTextAndWritesItEscaped)
{
    expect_round_trips({
        { "<w:t/>", "<w:t />" },
        { "<w:t></w:t>", "<w:t />" },
        { "<w:t>Hello</w:t>", "<w:t>Hello</w:t>" },
        { "<w:t>AT&amp;T &#x41;&#65; &lt;&gt; &apos;&quot; ' \"</w:t>", "<w:t>AT&amp;T AA &lt;&gt; &apos;&quot; &apos; &quot;</w:t>" },
        // White space at either end: xml:space="preserve" is added, before the other attributes.
        { "<w:t w:a=\"1\"> </w:t>", "<w:t xml:space=\"preserve\" w:a=\"1\"> </w:t>" },
        { "<w:t>a </w:t>", "<w:t xml:space=\"preserve\">a </w:t>" },
        { "<w:t>\ta</w:t>", "<w:t xml:space=\"preserve\">\ta</w:t>" },
        { "<w:t>a\n</w:t>", "<w:t xml:space=\"preserve\">a\n</w:t>" },
        { "<w:t>a b</w:t>", "<w:t>a b</w:t>" },
        // A stored xml:space is written as it was, first.
        { "<w:t w:a=\"1\" xml:space=\"default\" w:b=\"2\"> a</w:t>", "<w:t xml:space=\"default\" w:a=\"1\" w:b=\"2\"> a</w:t>" },
        { "<w:t xml:space=\"\">a</w:t>", "<w:t xml:space=\"\">a</w:t>" },
        { "<w:t xml:space=\"preserve\"/>", "<w:t xml:space=\"preserve\" />" },
        { "<w:t w:a=\"x&amp;y\">a</w:t>", "<w:t w:a=\"x&amp;y\">a</w:t>" },
        // Every piece of character data is kept, CDATA included; nested elements are passed over.
        { "<w:t>a<!-- c -->b<![CDATA[<c>]]>d<?pi x?>e</w:t>", "<w:t>ab&lt;c&gt;de</w:t>" },
        { "<w:t>a<w:b><w:i>lost</w:i></w:b>b<w:x/>c</w:t>", "<w:t>abc</w:t>" },
        { "<w:t>abc", "<w:t>abc</w:t>", { "expected to see a closing tag for: w:t" } },
    });
}

TEST(T, HoldsTheTextPlain)
{
    auto result = read("<w:t xml:space=\"preserve\" w:x=\"1\"> AT&amp;T </w:t>");
    auto const* text = root_as<T>(result);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, " AT&T ");
    EXPECT_EQ(text->space, "preserve");
    EXPECT_EQ(text->attributes.text(), " w:x=\"1\"");
    EXPECT_FALSE(text->marked);
}

TEST(T, DropsCharactersXmlCannotHold)
{
    struct Case {
        std::string text;
        char const* written;
    };
    Case const cases[] = {
        { std::string("a\x01" "b\x1f" "c"), "<w:t>abc</w:t>" },
        { std::string("a\0b", 3), "<w:t>ab</w:t>" },
        { "x\xEF\xBF\xBEy", "<w:t>xy</w:t>" },
        { "bad \xC3 utf", "<w:t>bad  utf</w:t>" },
        { "\xE2\x80\x94 dash", "<w:t>\xE2\x80\x94 dash</w:t>" },
        { "\"quote\"", "<w:t>&quot;quote&quot;</w:t>" },
        // A dropped character uncovers a blank, which must still be preserved.
        { std::string("\x01 a"), "<w:t xml:space=\"preserve\"> a</w:t>" },
        { std::string("a \x02"), "<w:t xml:space=\"preserve\">a </w:t>" },
        { std::string("\x01"), "<w:t />" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(write_element_to_string(Element::make<T>(T::from_text(c.text))), c.written);
}
