#include "docx/elements/run/RoundTripCase.h"
#include "docx/elements/theme/ThemeTestSupport.h"

#include "docx/core/GenericElement.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/wps/Shapes.h"

#include <string>
#include <vector>

using namespace quarvel::docx;
using namespace quarvel::docx::test;

namespace {

struct OpaqueKind {
    char const* name;
    Kind kind;
};

constexpr OpaqueKind opaque_kinds[] = {
    { "wps:spPr", Kind::WpsSpPr },
    { "wps:txbx", Kind::WpsTxbx },
    { "w:txbxContent", Kind::TxbxContent },
    { "wps:bodyPr", Kind::WpsBodyPr },
    { "wps:cNvSpPr", Kind::WpsCNvSpPr },
    { "wps:cNvPr", Kind::WpsCNvPr },
    { "wps:cNvCnPr", Kind::WpsCNvCnPr },
    { "wps:style", Kind::WpsStyle },
    { "wps:extLst", Kind::WpsExtLst },
};

// `pattern` with every "N" replaced by the element's name.
std::string with_name(std::string_view pattern, std::string_view name)
{
    std::string result;
    result.reserve(pattern.size() + 4 * name.size());
    for (char c : pattern) {
        if (c == 'N')
            result.append(name);
        else
            result.push_back(c);
    }
    return result;
}

struct OpaqueCase {
    char const* input;
    char const* output;
    std::vector<std::string> messages {};
};

OpaqueCase const opaque_cases[] = {
    { "<N/>", "<N />" },
    { "<N></N>", "<N />" },
    { "<N> \n\t </N>", "<N />" },
    // Character data is kept in its place; comments and processing instructions are not.
    { "<N>text<!-- c --><?pi x?><![CDATA[z]]></N>", "<N>text<![CDATA[z]]></N>" },
    // Every attribute kept in order and as written, namespace declarations included; a value
    // quoted with apostrophes that holds a double quote comes back well-formed.
    { "<N xmlns:a=\"http://a\" xmlns:wps=\"http://w\" a:b='x\"y' id=\"1\" name=\"a&amp;b &#x41;\"/>",
        "<N xmlns:a=\"http://a\" xmlns:wps=\"http://w\" a:b=\"x&quot;y\" id=\"1\" name=\"a&amp;b &#x41;\" />" },
    { "<N e=\"\"></N>", "<N e=\"\" />" },
    // Known and unknown children in order, repeated ones included, with their content.
    { "<N><a:xfrm rot=\"-5400000\"><a:off x=\"-12\" y=\"3\"/></a:xfrm><w:p/><a:ext uri=\"{1}\">t</a:ext><a:ext uri=\"{2}\"/></N>",
        "<N><a:xfrm rot=\"-5400000\"><a:off x=\"-12\" y=\"3\" /></a:xfrm><w:p></w:p><a:ext uri=\"{1}\">t</a:ext><a:ext uri=\"{2}\" /></N>" },
    // The same element nested.
    { "<N a=\"1\"><N b=\"2\"><x:y/></N></N>", "<N a=\"1\"><N b=\"2\"><x:y /></N></N>" },
    { "<N a=\"1\"><x:y>", "<N a=\"1\"><x:y /></N>", { "expected to see a closing tag for: x:y", "expected to see a closing tag for: N" } },
};

}

TEST(WpsOpaques, ReadAsTheirKinds)
{
    for (auto const& each : opaque_kinds) {
        auto result = read(with_name("<N a=\"1\"><x:y/></N>", each.name));
        ASSERT_TRUE(result.root) << each.name;
        EXPECT_EQ(result.root->kind(), each.kind) << each.name;
        ASSERT_TRUE(result.root->children()) << each.name;
        EXPECT_EQ(result.root->children()->size(), 1u) << each.name;
        EXPECT_TRUE(result.messages().empty()) << each.name;
    }
}

TEST(WpsOpaques, KeepEveryAttributeAndChildInOrder)
{
    for (auto const& each : opaque_kinds) {
        for (auto const& c : opaque_cases) {
            std::string input = with_name(c.input, each.name);
            std::string expected = with_name(c.output, each.name);
            std::vector<std::string> messages;
            for (auto const& message : c.messages)
                messages.push_back(with_name(message, each.name));
            auto result = read(input);
            ASSERT_TRUE(result.root) << input;
            EXPECT_EQ(result.root->kind(), each.kind) << input;
            EXPECT_EQ(result.written(), expected) << input;
            EXPECT_EQ(result.messages(), messages) << input;
            EXPECT_EQ(read(result.written()).written(), expected) << input;
        }
    }
}

TEST(WpsOpaques, OtherPrefixIsNotTheKind)
{
    expect_round_trips({
        { "<x:spPr a=\"1\"><a:xfrm/></x:spPr>", "<x:spPr a=\"1\"><a:xfrm /></x:spPr>" },
        { "<wps:bodypr/>", "<wps:bodypr />" },
        { "<w:txbxcontent/>", "<w:txbxcontent />" },
    });
    EXPECT_TRUE(read("<x:spPr/>").root->is(Kind::GenericElement));
    EXPECT_TRUE(read("<wps:bodypr/>").root->is(Kind::GenericElement));
    EXPECT_TRUE(read("<wps:txbxContent/>").root->is(Kind::GenericElement));
}

TEST(WpsOpaques, ReadUnderAnyParent)
{
    // A shape's parts met outside a shape are ordinary children where they stand.
    auto result = read("<w:p><wps:style/><w:r><wps:txbx><w:txbxContent><w:p/></w:txbxContent></wps:txbx></w:r><wps:spPr><wps:cNvPr id=\"2\"/></wps:spPr></w:p>");
    ASSERT_TRUE(result.root);
    auto children = *result.root->children();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0].kind(), Kind::WpsStyle);
    EXPECT_EQ(children[2].kind(), Kind::WpsSpPr);
    EXPECT_EQ((*children[2].children())[0].kind(), Kind::WpsCNvPr);
    auto run = *children[1].children();
    ASSERT_EQ(run.size(), 1u);
    EXPECT_EQ(run[0].kind(), Kind::WpsTxbx);
    EXPECT_EQ((*run[0].children())[0].kind(), Kind::TxbxContent);
    EXPECT_EQ(result.written(),
        "<w:p><wps:style /><w:r><wps:txbx><w:txbxContent><w:p></w:p></w:txbxContent></wps:txbx></w:r><wps:spPr><wps:cNvPr id=\"2\" /></wps:spPr></w:p>");
}

TEST(WpsOpaques, WrongEndTagEndsTheElement)
{
    // The misspelt end tag is the XML reader's error and still closes the body properties for
    // it; the shape's end tag then reaches their loop and ends them, and the shape ends with the input.
    auto result = read("<wps:wsp><wps:bodyPr><a:x/></wps:BodyPr><a:y/></wps:wsp>");
    ASSERT_TRUE(result.root);
    EXPECT_EQ(result.messages(), (std::vector<std::string> { "unexpected end tag: wps:BodyPr, expected: wps:bodyPr",
                                     "invalid end tag for: wps:bodyPr, got: wps:wsp", "expected to see a closing tag for: wps:wsp" }));
    auto const* shape = result.root->as<WpsWsp>();
    ASSERT_TRUE(shape);
    ASSERT_TRUE(shape->body_pr());
    EXPECT_EQ(shape->body_pr()->children.size(), 2u);
    EXPECT_EQ(result.written(), "<wps:wsp><wps:spPr /><wps:bodyPr><a:x /><a:y /></wps:bodyPr></wps:wsp>");
}

TEST(WpsOpaques, WritingStopsAtTheFirstFailure)
{
    for (auto const& each : opaque_kinds)
        expect_stops_at_failure(with_name("<N a=\"1\" b=\"2\"><x:a/><x:b/><x:c/></N>", each.name).c_str());
}

TEST(WpsOpaques, CopiesAreDeep)
{
    struct OpaqueCase {
        char const* input;
        char const* copy;
        char const* emptied;
    };
    OpaqueCase const cases[] = {
        { "<wps:spPr a=\"1\"><a:xfrm><a:off x=\"1\"/></a:xfrm></wps:spPr>", "<wps:spPr a=\"1\"><a:xfrm><a:off x=\"1\" /></a:xfrm></wps:spPr>",
            "<wps:spPr a=\"1\" />" },
        { "<wps:wsp><wps:spPr><a:xfrm/></wps:spPr><wps:bodyPr/></wps:wsp>", "<wps:wsp><wps:spPr><a:xfrm /></wps:spPr><wps:bodyPr /></wps:wsp>",
            "<wps:wsp></wps:wsp>" },
    };
    for (auto const& c : cases) {
        auto result = read(c.input);
        ASSERT_TRUE(result.root) << c.input;
        Element copy = result.root->clone();
        result.root->children_mut()->clear();
        EXPECT_EQ(write_element_to_string(copy), c.copy);
        EXPECT_EQ(result.written(), c.emptied);
    }
}
