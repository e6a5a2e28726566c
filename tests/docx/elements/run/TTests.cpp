#include "RoundTripCase.h"

#include "docx/core/TextSink.h"
#include "docx/elements/run/T.h"

#include <algorithm>
#include <string>
#include <string_view>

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
    EXPECT_EQ(text->attributes().text(), " w:x=\"1\"");
    EXPECT_FALSE(text->marked());
}

// The layout's mark shares a word with xml:space: it is never written, survives every
// change of the attribute and every copy, and tells a marked text from an unmarked one.
TEST(T, TheLayoutsMarkIsKeptApartFromXmlSpace)
{
    struct Case {
        char const* xml;
        char const* written;
        char const* space;
        bool space_present;
    };
    Case const cases[] = {
        { "<w:t>a</w:t>", "<w:t>a</w:t>", "", false },
        { "<w:t> a</w:t>", "<w:t xml:space=\"preserve\"> a</w:t>", "", false },
        { "<w:t xml:space=\"\">a</w:t>", "<w:t xml:space=\"\">a</w:t>", "", true },
        { "<w:t xml:space=\"preserve\" w:x=\"1\"> b </w:t>", "<w:t xml:space=\"preserve\" w:x=\"1\"> b </w:t>", "preserve", true },
        { "<w:t xml:space=\"default\">c</w:t>", "<w:t xml:space=\"default\">c</w:t>", "default", true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.xml);
        auto result = read(c.xml);
        ASSERT_TRUE(result.root);
        auto* text = result.root->as<T>();
        ASSERT_TRUE(text);
        T const unmarked = *text;
        text->set_marked(true);
        EXPECT_TRUE(text->marked());
        EXPECT_EQ(text->space.present(), c.space_present);
        EXPECT_EQ(text->space.text(), c.space);
        EXPECT_EQ(result.written(), c.written);
        EXPECT_FALSE(*text == unmarked);

        Element copy = result.root->clone();
        EXPECT_TRUE(copy.as<T>()->marked());
        EXPECT_EQ(write_element_to_string(copy), c.written);

        text->space.set("default");
        EXPECT_TRUE(text->marked());
        EXPECT_EQ(text->space, "default");
        text->space.reset();
        EXPECT_TRUE(text->marked());
        EXPECT_FALSE(text->space.present());
        text->set_marked(false);
        EXPECT_FALSE(text->marked());
        EXPECT_FALSE(text->space.present());
        if (c.space_present) {
            EXPECT_TRUE(unmarked.space == TextSpace::of(c.space));
        }
    }
}

// The few texts with attributes besides xml:space hold them apart with it: they are written
// after xml:space as read, copied with the text, and stay through every change of xml:space
// and of the layout's mark.
TEST(T, OtherAttributesStayWithXmlSpace)
{
    struct Case {
        char const* xml;
        char const* written;
        char const* attributes;
        // Written with xml:space="default" set, then with xml:space reset.
        char const* with_default;
        char const* reset;
    };
    Case const cases[] = {
        { "<w:t w:x=\"1\">a</w:t>", "<w:t w:x=\"1\">a</w:t>", " w:x=\"1\"", "<w:t xml:space=\"default\" w:x=\"1\">a</w:t>", "<w:t w:x=\"1\">a</w:t>" },
        { "<w:t w:x=\"1\" xml:space=\"preserve\"> a</w:t>", "<w:t xml:space=\"preserve\" w:x=\"1\"> a</w:t>", " w:x=\"1\"", "<w:t xml:space=\"default\" w:x=\"1\"> a</w:t>",
            "<w:t xml:space=\"preserve\" w:x=\"1\"> a</w:t>" },
        { "<w:t xml:space=\"\" w:x=\"1\" w:y=\"2\">b</w:t>", "<w:t xml:space=\"\" w:x=\"1\" w:y=\"2\">b</w:t>", " w:x=\"1\" w:y=\"2\"", "<w:t xml:space=\"default\" w:x=\"1\" w:y=\"2\">b</w:t>",
            "<w:t w:x=\"1\" w:y=\"2\">b</w:t>" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.xml);
        auto result = read(c.xml);
        ASSERT_TRUE(result.root);
        auto* text = result.root->as<T>();
        ASSERT_TRUE(text);
        EXPECT_EQ(result.written(), c.written);
        EXPECT_EQ(text->attributes().text(), c.attributes);
        ASSERT_TRUE(result.root->kept_attributes());
        EXPECT_EQ(result.root->kept_attributes()->text(), c.attributes);
        text->set_marked(true);

        Element copy = result.root->clone();
        auto* copied = copy.as<T>();
        EXPECT_EQ(write_element_to_string(copy), c.written);
        EXPECT_TRUE(copied->marked());
        EXPECT_TRUE(*copied == *text);

        copied->space.set("default");
        EXPECT_EQ(write_element_to_string(copy), c.with_default);
        EXPECT_TRUE(copied->marked());
        EXPECT_FALSE(*copied == *text);
        copied->space.reset();
        EXPECT_EQ(write_element_to_string(copy), c.reset);
        EXPECT_EQ(copied->attributes().text(), c.attributes);
        // The original is as read.
        EXPECT_EQ(write_element_to_string(*result.root), c.written);

        // With its other attributes gone a text holds xml:space in its word again.
        text->space.set_attributes(KeptAttributes());
        EXPECT_TRUE(text->attributes().empty());
        EXPECT_FALSE(result.root->kept_attributes());
        EXPECT_TRUE(text->marked());
        EXPECT_EQ(write_element_to_string(*result.root).find(" w:x"), std::string::npos);
        EXPECT_EQ(text->space.present(), std::string_view(c.written).find("xml:space") != std::string_view::npos);
        text->space.set_attributes(KeptAttributes::from({ { "w:z", "3" } }));
        EXPECT_EQ(text->attributes().text(), " w:z=\"3\"");
        EXPECT_TRUE(text->marked());
    }
    // A text without them keeps none.
    auto plain = read("<w:t xml:space=\"preserve\"> a</w:t>");
    ASSERT_TRUE(plain.root);
    EXPECT_FALSE(plain.root->kept_attributes());
    EXPECT_TRUE(plain.root->as<T>()->attributes().empty());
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

namespace {

// Takes what a sink hands over and the largest piece it was given at once.
struct PieceTarget final : SinkTarget {
    quarvel::stdx::ErrorOr<void> write(std::string_view bytes) override
    {
        written.append(bytes);
        largest = std::max(largest, bytes.size());
        return {};
    }
    std::string written;
    size_t largest { 0 };
};

std::string repeated(std::string_view unit, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += unit;
    return text;
}

}

// A text of megabytes is written as it is whole (escaped, its characters cut nowhere, its
// blanks preserved as its escaped ends show), while the sink's target takes it in pieces far
// smaller than the text: it is not copied whole on its way.
TEST(T, ALongTextGoesToTheTargetInPieces)
{
    struct Case {
        char const* name;
        std::string text;
        // The expected text between the tags, and whether the blanks are preserved.
        std::string written;
        bool preserved;
    };
    std::string const dashes = repeated("\xE2\x80\x94", 700'000);
    std::string const faces = repeated("\xF0\x9F\x98\x80", 600'000);
    Case const cases[] = {
        { "one letter", std::string(3'000'000, 'a'), std::string(3'000'000, 'a'), false },
        { "three-byte characters across every cut", dashes, dashes, false },
        { "four-byte characters across every cut", "x" + faces, "x" + faces, false },
        { "ampersands", repeated("&", 1'000'000), repeated("&amp;", 1'000'000), false },
        { "stray continuation bytes", "a" + std::string(300'000, '\x80') + "b", "ab", false },
        { "a blank uncovered far from the end", "a \x01" + std::string(300'000, '\x02'), "a ", true },
        { "a blank at the start", " " + std::string(300'000, 'a'), " " + std::string(300'000, 'a'), true },
        { "a letter far before dropped controls", "a" + std::string(300'000, '\x01'), "a", false },
    };
    for (auto const& test_case : cases) {
        SCOPED_TRACE(test_case.name);
        PieceTarget target;
        TextSink sink(target);
        ASSERT_FALSE(Element::make<T>(T::from_text(test_case.text)).write(sink).is_error());
        ASSERT_FALSE(sink.finish().is_error());
        std::string const expected = std::string(test_case.preserved ? "<w:t xml:space=\"preserve\">" : "<w:t>") + test_case.written + "</w:t>";
        EXPECT_TRUE(target.written == expected) << target.written.size() << " bytes against " << expected.size() << ": " << target.written.substr(0, 60);
        EXPECT_LE(target.largest, size_t(512) << 10);
    }
    // A text that escapes to nothing is an empty element.
    PieceTarget target;
    TextSink sink(target);
    ASSERT_FALSE(Element::make<T>(T::from_text(std::string(300'000, '\x01'))).write(sink).is_error());
    ASSERT_FALSE(sink.finish().is_error());
    EXPECT_EQ(target.written, "<w:t />");
}
