#include "xml/AttributeIterator.h"
#include "xml/Reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <set>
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

// The walk spelt out byte by byte, as the iterator must behave.
Walk reference_walk(std::string_view raw)
{
    auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    auto is_start = [&](char c) { return is_letter(c) || c == '_' || c == ':' || static_cast<unsigned char>(c) >= 0x80; };
    auto is_name = [&](char c) { return is_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; };
    Walk result;
    std::set<std::string> seen;
    size_t pos = 0;
    auto fail = [&](size_t at, std::string message) {
        result.error = std::move(message);
        result.error_offset = at;
        return result;
    };
    for (;;) {
        size_t p = pos;
        while (p < raw.size() && is_space(raw[p]))
            ++p;
        if (p == raw.size())
            return result;
        if (p == pos && pos != 0)
            return fail(p, "expected white space between attributes");
        if (!is_start(raw[p]))
            return fail(p, "expected an attribute name");
        size_t const name_begin = p++;
        while (p < raw.size() && is_name(raw[p]))
            ++p;
        std::string const name(raw.substr(name_begin, p - name_begin));
        while (p < raw.size() && is_space(raw[p]))
            ++p;
        if (p == raw.size() || raw[p] != '=')
            return fail(p, "expected '=' after attribute: " + name);
        ++p;
        while (p < raw.size() && is_space(raw[p]))
            ++p;
        if (p == raw.size() || (raw[p] != '"' && raw[p] != '\''))
            return fail(p, "expected a quoted value for attribute: " + name);
        char const quote = raw[p];
        size_t end = p + 1;
        while (end < raw.size() && raw[end] != quote && raw[end] != '<')
            ++end;
        if (end == raw.size())
            return fail(p, "unterminated value of attribute: " + name);
        if (raw[end] == '<')
            return fail(end, "'<' in the value of attribute: " + name);
        if (!seen.insert(name).second)
            return fail(name_begin, "duplicate attribute: " + name);
        result.attributes.push_back({ name, std::string(raw.substr(p + 1, end - p - 1)), quote });
        pos = end + 1;
    }
}

void expect_same_walk(std::string const& raw)
{
    // A copy of its own size, so that a read past the end shows under the sanitizers.
    std::unique_ptr<char[]> const exact = std::make_unique<char[]>(raw.size() + 1);
    std::memcpy(exact.get(), raw.data(), raw.size());
    Walk const got = walk(std::string_view(exact.get(), raw.size()));
    Walk const expected = reference_walk(raw);
    ASSERT_EQ(got.attributes, expected.attributes) << "raw: " << raw;
    ASSERT_EQ(got.error, expected.error) << "raw: " << raw;
    ASSERT_EQ(got.error_offset, expected.error_offset) << "raw: " << raw;
}

TEST(AttributeIterator, MatchesTheByteWalkOnEveryShortTag)
{
    // Every string of up to six bytes over an alphabet that holds each byte class.
    std::string_view const alphabet = " \ta1=\"'<\xC3";
    std::string raw;
    auto grow = [&](auto& self, size_t length) -> void {
        expect_same_walk(raw);
        if (length == 0 || testing::Test::HasFatalFailure())
            return;
        for (char c : alphabet) {
            raw.push_back(c);
            self(self, length - 1);
            raw.pop_back();
        }
    };
    grow(grow, 6);
}

TEST(AttributeIterator, MatchesTheByteWalkOnLongHostileTags)
{
    // Attribute lists of up to a few hundred bytes, mostly well formed, with a fault or
    // two put in at random places, so that problems fall on both sides of every block edge.
    std::mt19937 random(19);
    std::vector<std::string> const pieces {
        " ", "\t", "\r\n", "  ", "w:val", "w:rsidR", "a", "b", "x:y.z-1", "_n", "\xC3\xA9t\xC3\xA9", "=", " = ",
        "\"1\"", "'2'", "\"Times New Roman\"", "'it\"s'", "\"a'b\"", "\"\"", "\"" + std::string(70, 'v') + "\"",
    };
    std::string_view const faults = "<'\"=/1 \xFF>";
    for (int round = 0; round < 20000; ++round) {
        std::string raw;
        size_t const target = std::uniform_int_distribution<size_t>(0, 300)(random);
        while (raw.size() < target) {
            if (random() % 4 == 0)
                raw += " ";
            raw += " " + pieces[4 + random() % 7] + (random() % 8 == 0 ? pieces[11 + random() % 2] : "=") + pieces[13 + random() % 7];
        }
        if (random() % 8 == 0)
            raw += pieces[random() % pieces.size()];
        for (size_t faulty = random() % 3; faulty > 0 && !raw.empty(); --faulty)
            raw[random() % raw.size()] = faults[random() % faults.size()];
        expect_same_walk(raw);
        if (HasFatalFailure())
            return;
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
