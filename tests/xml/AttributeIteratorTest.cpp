#include "xml/AttributeIterator.h"
#include "xml/Reader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quarvel::xml {
namespace {

struct Attribute {
    std::string name;
    std::string value;
    char quote;

    bool operator==(Attribute const&) const = default;
};

void PrintTo(Attribute const& a, std::ostream* os) { *os << a.name << "=" << a.quote << a.value << a.quote; }

struct Walk {
    std::vector<Attribute> attributes;
    std::string error;
    size_t error_offset { 0 };
};

Walk walk(std::string_view raw)
{
    Walk result;
    AttributeIterator it(raw);
    RawAttribute attribute;
    // Bounded so that an iterator that never ends fails instead of hanging.
    for (size_t i = 0; i <= raw.size() && it.next(attribute); ++i)
        result.attributes.push_back({ std::string(attribute.name), std::string(attribute.value), attribute.quote });
    result.error = std::string(it.error());
    result.error_offset = it.error_offset();
    // An ended iteration stays ended.
    EXPECT_FALSE(it.next(attribute));
    EXPECT_EQ(it.error(), result.error);
    return result;
}

struct AttributeCase {
    std::string_view raw;
    std::vector<Attribute> attributes;
    std::string_view error;
    size_t error_offset;
};

TEST(AttributeIterator, WalksAttributesAndStopsAtErrors)
{
    std::vector<AttributeCase> const cases {
        { "", {}, "", 0 },
        { " \t\r\n", {}, "", 0 },
        { " a=\"1\"", { { "a", "1", '"' } }, "", 0 },
        { " a='1' b=\"2\"", { { "a", "1", '\'' }, { "b", "2", '"' } }, "", 0 },
        { " w:val=\"28\" ", { { "w:val", "28", '"' } }, "", 0 },
        // White space around '='.
        { " a = '1'\n\tb\t=\r\n\"2\" ", { { "a", "1", '\'' }, { "b", "2", '"' } }, "", 0 },
        // The other quote inside a value; references stay as written.
        { " a=\"it's\" b='say \"hi\"'", { { "a", "it's", '"' }, { "b", "say \"hi\"", '\'' } }, "", 0 },
        { " a=\"\" b=''", { { "a", "", '"' }, { "b", "", '\'' } }, "", 0 },
        { " v=\"a &amp; &#x41; > b\"", { { "v", "a &amp; &#x41; > b", '"' } }, "", 0 },
        { " xmlns:w=\"urn:w\" xml:space=\"preserve\"", { { "xmlns:w", "urn:w", '"' }, { "xml:space", "preserve", '"' } }, "", 0 },
        // Names are compared as written: prefixes make different names.
        { " w:val='1' val='2' W:val='3'", { { "w:val", "1", '\'' }, { "val", "2", '\'' }, { "W:val", "3", '\'' } }, "", 0 },
        // Without white space before it, the first attribute is accepted.
        { "a='1'", { { "a", "1", '\'' } }, "", 0 },

        { " a=\"1\" a=\"2\"", { { "a", "1", '"' } }, "duplicate attribute: a", 7 },
        { " w:val='1' w:x='2' w:val=\"3\"", { { "w:val", "1", '\'' }, { "w:x", "2", '\'' } }, "duplicate attribute: w:val", 19 },
        { " a=1", {}, "expected a quoted value for attribute: a", 3 },
        { " a=", {}, "expected a quoted value for attribute: a", 3 },
        { " a= ", {}, "expected a quoted value for attribute: a", 4 },
        { " a=\"1", {}, "unterminated value of attribute: a", 3 },
        { " a='1\"", {}, "unterminated value of attribute: a", 3 },
        { " a \"1\"", {}, "expected '=' after attribute: a", 3 },
        { " a", {}, "expected '=' after attribute: a", 2 },
        { " a b='1'", {}, "expected '=' after attribute: a", 3 },
        { " a==\"1\"", {}, "expected a quoted value for attribute: a", 3 },
        { " a=\"1\"b=\"2\"", { { "a", "1", '"' } }, "expected white space between attributes", 6 },
        { "/", {}, "expected an attribute name", 0 },
        { " /", {}, "expected an attribute name", 1 },
        { " a='1' /", { { "a", "1", '\'' } }, "expected an attribute name", 7 },
        { " 1a=\"x\"", {}, "expected an attribute name", 1 },
        { " =\"x\"", {}, "expected an attribute name", 1 },
        { " a=\"x<y\"", {}, "'<' in the value of attribute: a", 5 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "raw: " << c.raw);
        Walk const result = walk(c.raw);
        EXPECT_EQ(result.attributes, c.attributes);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.error_offset, c.error_offset);
    }
}

TEST(AttributeIterator, FindsDuplicatesAmongManyAttributes)
{
    std::string raw;
    for (int i = 0; i < 40; ++i)
        raw += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
    Walk all = walk(raw);
    EXPECT_EQ(all.attributes.size(), 40u);
    EXPECT_EQ(all.error, "");
    EXPECT_EQ(all.attributes[39], (Attribute { "a39", "39", '\'' }));

    // A repeat of an early name (kept inline) and of a late one (kept beyond).
    for (int repeated : { 3, 25 }) {
        std::string const with_repeat = raw + " a" + std::to_string(repeated) + "='x'";
        Walk const result = walk(with_repeat);
        EXPECT_EQ(result.attributes.size(), 40u);
        EXPECT_EQ(result.error, "duplicate attribute: a" + std::to_string(repeated));
        EXPECT_EQ(result.error_offset, raw.size() + 1);
    }
}

TEST(AttributeIterator, ReadsTheDataOfReaderTags)
{
    Reader reader("<w:rFonts w:ascii=\"Times New Roman\" w:hAnsi='Times'/>");
    Event event = reader.next();
    ASSERT_EQ(event.kind, EventKind::EmptyTag);
    Walk const result = walk(event.data);
    EXPECT_EQ(result.attributes,
        (std::vector<Attribute> { { "w:ascii", "Times New Roman", '"' }, { "w:hAnsi", "Times", '\'' } }));
    EXPECT_EQ(result.error, "");
}

}
}
