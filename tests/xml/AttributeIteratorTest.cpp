#include "xml/AttributeIterator.h"
#include "xml/Reader.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Every attribute `it` gives over `raw`, and its error.
Walk walk_with(AttributeIterator& it, std::string_view raw)
{
    Walk result;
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

Walk walk(std::string_view raw)
{
    AttributeIterator it(raw);
    return walk_with(it, raw);
}

struct AttributeCase {
    std::string_view raw;
    std::vector<Attribute> attributes;
    std::string_view error;
    size_t error_offset;
};

void expect_walks(std::vector<AttributeCase> const& cases)
{
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "raw: " << c.raw);
        Walk const result = walk(c.raw);
        EXPECT_EQ(result.attributes, c.attributes);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.error_offset, c.error_offset);
    }
}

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
        // Eight bytes and more, as read off bit masks when of the usual shape.
        { " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"",
            { { "w:val", "single", '"' }, { "w:sz", "4", '"' }, { "w:space", "0", '"' }, { "w:color", "auto", '"' } }, "", 0 },
        { "\tw:val=\"1\"\r\n\xC3\xA9=\"\xC3\xA9'\" ", { { "w:val", "1", '"' }, { "\xC3\xA9", "\xC3\xA9'", '"' } }, "", 0 },
        { " a=\"1\" b='2' c=\"3\"", { { "a", "1", '"' }, { "b", "2", '\'' }, { "c", "3", '"' } }, "", 0 },
        { "=\"1\" a=\"2\"", {}, "expected an attribute name", 0 },
        { " 1a=\"x\" b=\"y\"", {}, "expected an attribute name", 1 },
        { " a=\"x\" -b=\"y\"", { { "a", "x", '"' } }, "expected an attribute name", 7 },
        { " a=\"1\"b=\"2\" c=\"3\"", { { "a", "1", '"' } }, "expected white space between attributes", 6 },
        { " a=\"1\" b=\"2\" /", { { "a", "1", '"' }, { "b", "2", '"' } }, "expected an attribute name", 13 },
        { " a=\"1\" b=\"x<y\"", { { "a", "1", '"' } }, "'<' in the value of attribute: b", 11 },
        { " a=\"1\" b=\"2\" a=\"3\"", { { "a", "1", '"' }, { "b", "2", '"' } }, "duplicate attribute: a", 13 },
        { " a=\"1\" b=\"2\" c\"3\"", { { "a", "1", '"' }, { "b", "2", '"' } }, "expected '=' after attribute: c", 14 },
    };
    expect_walks(cases);
}

TEST(AttributeIterator, TagsOfAboutOneBlockEndWhereTheyShould)
{
    // Lengths around 64 and 128 bytes, the sizes classed at once, each well formed or cut
    // short after its last '=', quote or name.
    for (size_t length : { 10, 11, 63, 64, 65, 66, 127, 128, 129, 130 }) {
        std::string const head = " a=\"" + std::string(length - 10, 'x') + "\" b=";
        std::string const whole = head + "\"\"";
        SCOPED_TRACE(testing::Message() << "length: " << whole.size());
        Walk const complete = walk(whole);
        EXPECT_EQ(complete.attributes, (std::vector<Attribute> { { "a", std::string(length - 10, 'x'), '"' }, { "b", "", '"' } }));
        EXPECT_EQ(complete.error, "");

        Walk const after_equals = walk(head);
        EXPECT_EQ(after_equals.attributes.size(), 1u);
        EXPECT_EQ(after_equals.error, "expected a quoted value for attribute: b");
        EXPECT_EQ(after_equals.error_offset, head.size());

        Walk const open_quote = walk(head + "\"");
        EXPECT_EQ(open_quote.error, "unterminated value of attribute: b");
        EXPECT_EQ(open_quote.error_offset, head.size());

        std::string const bare_name = head.substr(0, head.size() - 1) + "bc";
        Walk const no_equals = walk(bare_name);
        EXPECT_EQ(no_equals.error, "expected '=' after attribute: bbc");
        EXPECT_EQ(no_equals.error_offset, bare_name.size());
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

    // Names of twelve sizes, then a repeat of the first, the eighth and the tenth, and a name
    // of a new size.
    std::string sized;
    for (size_t size = 1; size <= 12; ++size)
        sized += " " + std::string(size, 'n') + "=\"\"";
    for (size_t repeated : { 1, 8, 10 }) {
        Walk const result = walk(sized + " " + std::string(repeated, 'n') + "=\"\"");
        EXPECT_EQ(result.attributes.size(), 12u);
        EXPECT_EQ(result.error, "duplicate attribute: " + std::string(repeated, 'n'));
        EXPECT_EQ(result.error_offset, sized.size() + 1);
    }
    EXPECT_EQ(walk(sized + " " + std::string(13, 'n') + "=\"\"").attributes.size(), 13u);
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
    std::unique_ptr<char[]> const exact = std::make_unique<char[]>(raw.size());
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

TEST(AttributeIterator, MatchesTheByteWalkAtEveryAttributeOfLongTags)
{
    // Tags of about 200 bytes in pieces of up to 64: at each attribute in turn the white
    // space before it is dropped, its name is made a repeat, a digit starts it, or a
    // single quote or a '<' goes in its value.
    for (size_t shift = 0; shift < 8; ++shift) {
        std::vector<std::string> attributes;
        size_t total = 0;
        for (size_t i = 0; total < 200; ++i) {
            attributes.push_back(" n" + std::to_string(i) + "=\"" + std::string((i * 7 + shift) % 13, 'v') + "\"");
            total += attributes.back().size();
        }
        auto joined = [&](size_t changed, std::string const& replacement) {
            std::string raw;
            for (size_t i = 0; i < attributes.size(); ++i)
                raw += i == changed ? replacement : attributes[i];
            return raw;
        };
        expect_same_walk(joined(attributes.size(), ""));
        for (size_t i = 0; i < attributes.size(); ++i) {
            std::string const& attribute = attributes[i];
            size_t const equals = attribute.find('=');
            expect_same_walk(joined(i, attribute.substr(1)));
            expect_same_walk(joined(i, " n0" + attribute.substr(equals)));
            expect_same_walk(joined(i, " 1" + attribute.substr(1)));
            expect_same_walk(joined(i, attribute.substr(0, equals + 1) + "'" + attribute.substr(equals + 2, attribute.size() - equals - 3) + "'"));
            expect_same_walk(joined(i, attribute.substr(0, attribute.size() - 1) + "<\""));
            if (HasFatalFailure())
                return;
        }
    }
}

TEST(AttributeIterator, MatchesTheByteWalkOnLongHostileTags)
{
    // Attribute lists of up to a few hundred bytes, with a fault or two put in at random
    // places, so that problems fall on both sides of every block edge. Two lists in three
    // are of the usual shape (double quotes, nothing around '='), half of them up to 70
    // bytes long.
    std::mt19937 random(19);
    std::vector<std::string> const spaces { " ", "\t", "\r\n", "  " };
    std::vector<std::string> const names { "w:val", "w:rsidR", "a", "b", "x:y.z-1", "_n", "\xC3\xA9t\xC3\xA9" };
    std::vector<std::string> const equals { "=", " = ", "\n=" };
    std::vector<std::string> const values {
        "\"1\"", "\"Times New Roman\"", "\"a'b\"", "\"\"", "\"" + std::string(70, 'v') + "\"", "'2'", "'it\"s'",
    };
    std::string_view const faults = "<'\"=/1 \xFF>";
    auto pick = [&](std::vector<std::string> const& from, size_t count) -> std::string const& { return from[random() % count]; };
    for (int round = 0; round < 30000; ++round) {
        bool const usual = round % 3 != 2;
        std::string raw;
        size_t const target = std::uniform_int_distribution<size_t>(0, round % 3 == 0 ? 70 : 300)(random);
        while (raw.size() < target) {
            raw += pick(spaces, spaces.size()) + pick(names, names.size());
            raw += usual ? equals[0] : pick(equals, equals.size());
            raw += pick(values, usual ? 4 : values.size());
        }
        if (random() % 8 == 0)
            raw += pick(spaces, spaces.size());
        for (size_t faulty = random() % (usual ? 4 : 3); faulty > 0 && faulty < 3 && !raw.empty(); --faulty)
            raw[random() % raw.size()] = faults[random() % faults.size()];
        expect_same_walk(raw);
        if (HasFatalFailure())
            return;
    }
}

TEST(AttributeIterator, MatchesTheByteWalkWithOneByteChangedAnywhere)
{
    // Lists of the usual shape from under 16 bytes to 128 (one or two words of masks), with
    // each byte in turn made into each byte that breaks the shape or only looks like it does:
    // a '=' or a quote inside a value, white space inside a name, a digit starting a name.
    std::vector<std::string> lists {
        " w:val=\"24\"",
        " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"",
        " w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" w:cs=\"Arial\"",
        " w:rsidR=\"00A77B3E\" w:rsidRDefault=\"00A77B3E\" w:rsidP=\"00A77B3E\" w:rsidRPr=\"00B2\"",
        " a=\"" + std::string(120, 'v') + "\"",
        " w:a=\"" + std::string(50, 'v') + "\" w:b=\"" + std::string(50, 'v') + "\" w:c=\"1\"",
    };
    // Every size at the edges of the mask walks: one value grown to the size.
    for (size_t size : { 7, 8, 9, 15, 16, 17, 63, 64, 65, 127, 128 }) {
        std::string list = size < 12 ? " a=\"\"" : " a=\"\" bb=\"\"";
        list.insert(list.size() - 1, size - list.size(), 'v');
        ASSERT_EQ(list.size(), size);
        lists.push_back(list);
    }
    std::string_view const replacements = "=\"'< \t/1-.:_\xC3>x";
    for (std::string const& list : lists) {
        ASSERT_LE(list.size(), 128u);
        expect_same_walk(list);
        for (size_t at = 0; at < list.size(); ++at) {
            for (char replacement : replacements) {
                std::string changed = list;
                changed[at] = replacement;
                expect_same_walk(changed);
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

TEST(AttributeIterator, KeepsValuesThatEndInEquals)
{
    // A '"' right after a '=' inside a value closes that value.
    std::string const long_list = " a=\"" + std::string(70, '=') + "\" b=\"=\"";
    std::vector<AttributeCase> const cases {
        { " a=\"x=\" b=\"y\"", { { "a", "x=", '"' }, { "b", "y", '"' } }, "", 0 },
        { " w:instr=\" = \" w:val=\"a=\" w:other=\"b=\"", { { "w:instr", " = ", '"' }, { "w:val", "a=", '"' }, { "w:other", "b=", '"' } }, "", 0 },
        { long_list, { { "a", std::string(70, '='), '"' }, { "b", "=", '"' } }, "", 0 },
        { " a=\"x=\" a=\"y\"", { { "a", "x=", '"' } }, "duplicate attribute: a", 8 },
    };
    expect_walks(cases);
}

TEST(AttributeIterator, TellsWhetherEveryByteIsAscii)
{
    // Well formed lists and others, of every length up to past two blocks, with one high
    // byte at each place in turn; asked before the walk and after it.
    for (char quote : { '"', '\'' }) {
        std::string all;
        for (int i = 0; all.size() < 140; ++i)
            all += " n" + std::to_string(i) + "=" + quote + "1" + quote;
        for (size_t size = 0; size <= all.size(); ++size) {
            std::string raw = all.substr(0, size);
            AttributeIterator ascii(raw);
            EXPECT_TRUE(ascii.is_ascii()) << raw;
            for (size_t at = 0; at < size; ++at) {
                std::string with_high = raw;
                with_high[at] = '\xC3';
                AttributeIterator before(with_high);
                EXPECT_FALSE(before.is_ascii()) << with_high;
                AttributeIterator after(with_high);
                RawAttribute attribute;
                while (after.next(attribute)) { }
                EXPECT_FALSE(after.is_ascii()) << with_high;
            }
        }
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

namespace quarvel::xml {
namespace {

Walk classed_walk(std::string_view raw, ClassedAttributes const* classed, bool& ascii)
{
    AttributeIterator it(raw, classed);
    ascii = it.is_ascii();
    return walk_with(it, raw);
}

// Reads `input` with next() and with next_classed() side by side: the same events, positions and
// errors, and each tag's attributes walked from the classed masks as the byte walk reads them.
// Returns how many tags with attributes the classed reading handed masks for.
size_t expect_same_classed_reading(std::string const& input)
{
    // A copy of its own size, so that a read past the end shows under the sanitizers.
    std::unique_ptr<char[]> const exact = std::make_unique<char[]>(input.size());
    std::memcpy(exact.get(), input.data(), input.size());
    std::string_view const view(exact.get(), input.size());
    Reader plain(view);
    Reader classed(view);
    size_t with_masks = 0;
    for (size_t i = 0; i <= input.size() + 1; ++i) {
        Event const expected = plain.next();
        Event const got = classed.next_classed();
        EXPECT_EQ(got.kind, expected.kind) << "input: " << input;
        EXPECT_EQ(got.name, expected.name) << "input: " << input;
        EXPECT_EQ(got.data.data(), expected.data.data()) << "input: " << input;
        EXPECT_EQ(got.data.size(), expected.data.size()) << "input: " << input;
        EXPECT_EQ(got.offset, expected.offset) << "input: " << input;
        EXPECT_EQ(classed.position(), plain.position()) << "input: " << input;
        EXPECT_EQ(classed.error_position(), plain.error_position()) << "input: " << input;
        EXPECT_EQ(classed.error_message(), plain.error_message()) << "input: " << input;
        EXPECT_EQ(classed.depth(), plain.depth()) << "input: " << input;
        if (testing::Test::HasFailure() || expected.kind == EventKind::EndOfInput)
            break;
        if ((got.kind == EventKind::StartTag || got.kind == EventKind::EmptyTag) && !got.data.empty()) {
            ClassedAttributes const* masks = classed.classed_attributes();
            if (masks->data == got.data.data() && masks->size == got.data.size())
                ++with_masks;
            bool ascii = false;
            Walk const walked = classed_walk(got.data, masks, ascii);
            Walk const reference = reference_walk(got.data);
            EXPECT_EQ(walked.attributes, reference.attributes) << "data: " << got.data;
            EXPECT_EQ(walked.error, reference.error) << "data: " << got.data;
            EXPECT_EQ(walked.error_offset, reference.error_offset) << "data: " << got.data;
            bool const expected_ascii = std::none_of(got.data.begin(), got.data.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
            EXPECT_EQ(ascii, expected_ascii) << "data: " << got.data;
        }
    }
    return with_masks;
}

TEST(AttributeIterator, ClassedReadingMatchesOnHostileTags)
{
    // Tags of up to about 150 bytes, mostly of the usual shape, with a fault or two put in at
    // random places (also in the name and at the tag's end), followed by a few bytes or by the
    // end of input, so that the tag end falls on both sides of every window edge.
    std::mt19937 random(23);
    std::vector<std::string> const tag_names { "w:p", "a", "w:rFonts", "x", "_n", "w:tblW", "\xC3\xA9l", std::string(15, 'n'), std::string(16, 'n'), std::string(30, 'n') };
    std::vector<std::string> const names { "w:val", "w:rsidR", "a", "b", "x:y.z-1", "_n", "\xC3\xA9t" };
    std::vector<std::string> const values { "\"1\"", "\"Times New Roman\"", "\"a'b\"", "\"\"", "\"x=\"", "\"a>b\"", "\"" + std::string(40, 'v') + "\"", "'2'" };
    std::vector<std::string> const tails { "", "<b/>", "<b/></a>", "text", std::string(140, 't'), "<b>" + std::string(70, ' ') };
    std::string_view const faults = "<'\"=/1 \t\xFF>?";
    size_t with_masks = 0;
    for (int round = 0; round < 40000; ++round) {
        std::string raw;
        size_t const target = std::uniform_int_distribution<size_t>(0, 130)(random);
        while (raw.size() < target) {
            raw += " " + names[random() % names.size()] + "=";
            raw += values[random() % (round % 4 == 0 ? values.size() : values.size() - 1)];
        }
        if (random() % 8 == 0)
            raw += " ";
        std::string tag = "<" + tag_names[random() % tag_names.size()] + raw + (random() % 2 ? "/>" : ">");
        for (size_t faulty = random() % 4; faulty > 0 && faulty < 3; --faulty)
            tag[1 + random() % (tag.size() - 1)] = faults[random() % faults.size()];
        with_masks += expect_same_classed_reading(tag + tails[random() % tails.size()]);
        if (HasFailure())
            return;
    }
    // Most tags kept their shape: the masks were used, not only the slow way.
    EXPECT_GT(with_masks, 2000u);
}

// The same reading with each byte of `tag` after its '<' changed in turn to one that breaks it.
void expect_same_with_each_byte_broken(std::string const& tag, std::string const& tail)
{
    for (size_t at = 1; at < tag.size(); ++at) {
        for (char replacement : std::string_view("=\"'< \t/>1")) {
            std::string changed = tag;
            changed[at] = replacement;
            expect_same_classed_reading(changed + tail);
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

TEST(AttributeIterator, ClassedReadingMatchesAtEveryWindowEdge)
{
    // Tags whose name and attributes end at each byte around the edges of the windows (16, 32,
    // 64 and 128 bytes from the name on), with the end of input at each distance after them, and
    // each byte in turn made into one that breaks the shape.
    std::string const tail = "<b/></a>" + std::string(140, ' ');
    size_t with_masks = 0;
    size_t expected_masks = 0;
    for (size_t length = 1; length <= 132; ++length) {
        for (std::string_view close : { ">", "/>" }) {
            std::string tag = "<a";
            if (length >= 7) {
                tag += " b=\"";
                tag += std::string(length - 6, 'v');
                tag += "\"";
            } else {
                tag += std::string(length - 1, 'n');
            }
            tag += close;
            for (size_t left : { 0, 1, 2, 3, 14, 15, 16, 17, 18, 30, 31, 32, 33, 34, 62, 63, 64, 65, 66, 126, 127, 128, 129, 130, 140 }) {
                // Masks for a tag of the usual shape that ends inside the windows classed, with
                // a byte to read after them.
                size_t const window = length < 16 ? 16 : length < 32 ? 32 : length < 64 ? 64 : 128;
                if (length >= 7 && length < 128 && length + close.size() + left > window)
                    ++expected_masks;
                with_masks += expect_same_classed_reading(tag + tail.substr(0, left));
                if (HasFailure())
                    return;
            }
            expect_same_with_each_byte_broken(tag, tail);
            if (HasFailure())
                return;
        }
    }
    EXPECT_EQ(with_masks, expected_masks);
}

TEST(AttributeIterator, ClassedReadingMatchesOnLoneValsAndBareTags)
{
    // Tags without attributes and tags holding only ` w:val="..."` (both read without the full
    // classes) with values of every size around a block, the end of input at each distance after
    // them, and each byte in turn changed to one that breaks the tag.
    std::string const tail = "<b/></a>" + std::string(40, ' ');
    size_t with_masks = 0;
    size_t tags = 0;
    for (std::string_view tag_name : { std::string_view("w:p"), std::string_view("a"), std::string_view("nnnnnnnnnnnnnnn") }) {
        for (size_t length = 0; length <= 20; ++length) {
            for (std::string_view close : { ">", "/>" }) {
                std::string const value = std::string(length, length % 3 == 0 ? '\xC3' : 'v');
                for (std::string const& tag : { "<" + std::string(tag_name) + std::string(close), "<" + std::string(tag_name) + " w:val=\"" + value + "\"" + std::string(close) }) {
                    for (size_t left = 0; left <= 30; ++left) {
                        with_masks += expect_same_classed_reading(tag + tail.substr(0, left));
                        ++tags;
                        if (HasFailure())
                            return;
                    }
                    expect_same_with_each_byte_broken(tag, tail);
                    if (HasFailure())
                        return;
                }
            }
        }
    }
    // The lone values of tags followed by enough bytes came with masks.
    EXPECT_GT(with_masks, tags / 4);
}

TEST(AttributeIterator, ClassedMasksAreOnlyThoseOfTheirTag)
{
    // Masks left from one tag are not taken for another's attributes, nor for a copy of the
    // same bytes elsewhere.
    std::string const input = "<a b=\"1\" c=\"2\"><d e=\"3\"/></a>" + std::string(40, ' ');
    Reader reader(input);
    Event const first = reader.next_classed();
    ASSERT_EQ(first.kind, EventKind::StartTag);
    ClassedAttributes const* masks = reader.classed_attributes();
    ASSERT_EQ(masks->data, first.data.data());
    std::string const copy(first.data);
    bool ascii = false;
    Walk const from_copy = classed_walk(copy, masks, ascii);
    EXPECT_EQ(from_copy.attributes, (std::vector<Attribute> { { "b", "1", '"' }, { "c", "2", '"' } }));
    Event const second = reader.next_classed();
    ASSERT_EQ(second.kind, EventKind::EmptyTag);
    Walk const stale = classed_walk(first.data, masks, ascii);
    EXPECT_EQ(stale.attributes, (std::vector<Attribute> { { "b", "1", '"' }, { "c", "2", '"' } }));
    Walk const own = classed_walk(second.data, masks, ascii);
    EXPECT_EQ(own.attributes, (std::vector<Attribute> { { "e", "3", '"' } }));
}

}
}
