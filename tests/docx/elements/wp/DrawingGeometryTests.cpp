/*
 * Checks the small geometry records inside a drawing frame: sizes, points, effect margins and
 * positions. Text is read into a record and tested from two sides, as the text written back and as
 * the numbers the accessors compute. The two are kept apart on purpose: a value that cannot be
 * read as a number gives a neutral result, yet its text is still written as it came. The last test
 * changes records through their setters and looks at the output again.
 */
#include "../theme/ThemeTestSupport.h"

#include "docx/elements/wp/Drawings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>

using namespace quarvel::docx;
using namespace quarvel::docx::test;

namespace {

// `<name a="value" b="value"/>` for each attribute name in `names`.
std::string element_with(char const* name, std::initializer_list<char const*> names, char const* value)
{
    // The value goes in unescaped, which lets a case pass a reference such as &#53; through to the
    // reader. A value with a double quote or a "<" would break the markup.
    std::string xml = "<";
    xml.append(name);
    for (char const* attribute : names) {
        xml.append(" ");
        xml.append(attribute);
        xml.append("=\"");
        xml.append(value);
        xml.append("\"");
    }
    xml.append("/>");
    return xml;
}

}

TEST(DrawingGeometry, ValuesComeBackAsWritten)
{
    // Known attributes are written first in a fixed order and the others follow, so cy="007"
    // cx="+5" comes back as cx="+5" cy="007". Numbers are not reformatted: the plus sign, the
    // leading zeros and even "1.5" survive. Absent attributes are not filled in, and names differ
    // by case, so X stays beside x.
    WriteCase const cases[] = {
        { "<wp:extent cx=\"1\" cy=\"2\"/>", "<wp:extent cx=\"1\" cy=\"2\" />" },
        // Order, unknown and bad values, references, namespace declarations: as read.
        { "<wp:extent cy=\"007\" cx=\"+5\" x:cx=\"9\" xmlns:x=\"urn:x\"/>", "<wp:extent cx=\"+5\" cy=\"007\" x:cx=\"9\" xmlns:x=\"urn:x\" />" },
        { "<wp:extent cx=\"-1\" cy=\"1.5\"/>", "<wp:extent cx=\"-1\" cy=\"1.5\" />" },
        { "<wp:extent/>", "<wp:extent />" },
        { "<wp:extent cx=\"1\" cy=\"1\"><x:y>3</x:y></wp:extent>", "<wp:extent cx=\"1\" cy=\"1\"><x:y>3</x:y></wp:extent>" },
        { "<wp:simplePos x=\"-914400\" y=\"+12\"/>", "<wp:simplePos x=\"-914400\" y=\"+12\" />" },
        { "<wp:simplePos/>", "<wp:simplePos />" },
        { "<wp:simplePos x=\"1\" y=\"2\" z=\"3\" X=\"4\"></wp:simplePos>", "<wp:simplePos x=\"1\" y=\"2\" z=\"3\" X=\"4\" />" },
        // Whatever a file nests in a leaf is kept.
        { "<wp:simplePos x=\"1\" y=\"2\"><x:b/></wp:simplePos>", "<wp:simplePos x=\"1\" y=\"2\"><x:b /></wp:simplePos>" },
        { "<wp:effectExtent l=\"19050\" t=\"0\" r=\"0\" b=\"0\"/>", "<wp:effectExtent l=\"19050\" t=\"0\" r=\"0\" b=\"0\" />" },
        { "<wp:effectExtent b=\"-12700\" q=\"&amp;\" l=\"1cm\"/>", "<wp:effectExtent l=\"1cm\" b=\"-12700\" q=\"&amp;\" />" },
        { "<wp:effectExtent/>", "<wp:effectExtent />" },
        { "<wp:positionH relativeFrom=\"page\"><wp:posOffset>-12700</wp:posOffset></wp:positionH>",
            "<wp:positionH relativeFrom=\"page\"><wp:posOffset>-12700</wp:posOffset></wp:positionH>" },
        // An unknown reference frame and one of the other axis stay as written; so does the
        // order of the attributes.
        { "<wp:positionH a=\"1\" relativeFrom=\"paragraph\"/>", "<wp:positionH relativeFrom=\"paragraph\" a=\"1\" />" },
        { "<wp:positionV relativeFrom=\"futureFrame\"><wp:align>bottom</wp:align></wp:positionV>",
            "<wp:positionV relativeFrom=\"futureFrame\"><wp:align>bottom</wp:align></wp:positionV>" },
        { "<wp:positionV/>", "<wp:positionV />" },
        { "<wp:positionH relativeFrom=\"column\">\n <wp:posOffset>1</wp:posOffset>\n <wp:align>left</wp:align></wp:positionH>",
            "<wp:positionH relativeFrom=\"column\"><wp:posOffset>1</wp:posOffset><wp:align>left</wp:align></wp:positionH>" },
        { "<wp:positionH><wp:positionH relativeFrom=\"page\"/></wp:positionH>", "<wp:positionH><wp:positionH relativeFrom=\"page\" /></wp:positionH>" },
        { "<wp:positionH relativeFrom=\"page\"><wp:posOffset>1</wp:posOffset></wp:positionV>",
            "<wp:positionH relativeFrom=\"page\"><wp:posOffset>1</wp:posOffset></wp:positionH>",
            { "unexpected end tag: wp:positionV, expected: wp:positionH", "expected to see a closing tag for: wp:positionH" } },
    };
    for (auto const& test : cases)
        expect_written(test);
}

TEST(DrawingGeometry, ExtentReadsUnsignedSizes)
{
    // The whole value has to be digits, with at most a leading plus. Blanks, a minus sign,
    // fractions and hex give 0. The largest 64-bit number is still read, and one more gives 0
    // instead of stopping at the maximum. A reference such as &#53; gives 0 too, although it
    // stands for the digit 5, because the number is taken from the text as written.
    struct Case {
        char const* value;
        uint64_t size;
    };
    Case const cases[] = {
        { "914400", 914400 },
        { "+5", 5 },
        { "007", 7 },
        { "18446744073709551615", UINT64_MAX },
        { "18446744073709551616", 0 },
        { "-1", 0 },
        { "1.5", 0 },
        { "", 0 },
        { " 5", 0 },
        { "+", 0 },
        { "&#53;", 0 },
        { "0x10", 0 },
    };
    for (auto const& c : cases) {
        // Both attributes get the same value, so one row tests the reading of width and height.
        std::string xml = element_with("wp:extent", { "cx", "cy" }, c.value);
        auto result = read(xml);
        auto const& extent = read_as<WpExtent>(result);
        // value_or(0) treats an absent number and a stated 0 alike, so these checks do not tell
        // the two apart.
        EXPECT_EQ(extent.cx.value_or(0), c.size) << xml;
        EXPECT_EQ(extent.cy.value_or(0), c.size) << xml;
    }
    // Only the exact, unprefixed name counts: neither CX nor wp:cx sets the width.
    auto prefixed = read("<wp:extent CX=\"5\" wp:cx=\"6\"/>");
    EXPECT_EQ(read_as<WpExtent>(prefixed).cx.value_or(0), 0u);
}

TEST(DrawingGeometry, CoordinatesAreSigned)
{
    // Coordinates take a sign and also a unit: 1pt is 12700 EMU, -1in is -914400, and 2.54cm is
    // one inch and so 914400. A fraction is accepted with a unit but not alone, so "1.5" gives 0.
    // The lowest 64-bit value is read exactly, while one above the highest gives 0.
    struct Case {
        char const* value;
        int64_t coordinate;
    };
    Case const cases[] = {
        { "-12700", -12700 },
        { "+12", 12 },
        { "0", 0 },
        { "-9223372036854775808", INT64_MIN },
        { "9223372036854775808", 0 },
        { "1pt", 12700 },
        { "-1in", -914400 },
        { "2.54cm", 914400 },
        { "1.5", 0 },
        { "", 0 },
        { "&#49;", 0 },
    };
    for (auto const& c : cases) {
        std::string simple = element_with("wp:simplePos", { "x", "y" }, c.value);
        auto point = read(simple);
        EXPECT_EQ(read_as<WpSimplePos>(point).x_emu(), c.coordinate) << simple;
        EXPECT_EQ(read_as<WpSimplePos>(point).y_emu(), c.coordinate) << simple;

        // The four sides share the value, which puts each of them through the same table as the
        // point above.
        std::string effect = element_with("wp:effectExtent", { "l", "t", "r", "b" }, c.value);
        auto sides = read(effect);
        auto const& extent = read_as<WpEffectExtent>(sides);
        EXPECT_EQ(extent.left(), c.coordinate) << effect;
        EXPECT_EQ(extent.top(), c.coordinate) << effect;
        EXPECT_EQ(extent.right(), c.coordinate) << effect;
        EXPECT_EQ(extent.bottom(), c.coordinate) << effect;
    }
}

TEST(DrawingGeometry, PositionsReadTheirFrameOffsetAndAlignment)
{
    // An unknown frame word falls back to Column, and the word is not trimmed, so " page" is
    // unknown. Offset text is treated differently: blanks around the number are allowed, so "\n
    // -42 " gives -42. Text that is no number gives nullopt, not the 0 that a bad coordinate
    // attribute gives. Of two offsets the first counts, 5 and not 6, whereas a frame uses the last
    // of a repeated wrap or extent.
    struct Case {
        char const* xml;
        ST_RelFromH frame;
        std::optional<int64_t> offset;
        std::optional<std::string> alignment;
    };
    Case const cases[] = {
        { "<wp:positionH relativeFrom=\"page\"/>", ST_RelFromH::Page, std::nullopt, std::nullopt },
        { "<wp:positionH relativeFrom=\"insideMargin\"><wp:posOffset>-12700</wp:posOffset></wp:positionH>", ST_RelFromH::InsideMargin, -12700, std::nullopt },
        { "<wp:positionH relativeFrom=\"character\"><wp:align>center</wp:align></wp:positionH>", ST_RelFromH::Character, std::nullopt, "center" },
        // Words this reader does not know, or of the other axis, or in another case: column.
        { "<wp:positionH relativeFrom=\"paragraph\"/>", ST_RelFromH::Column, std::nullopt, std::nullopt },
        { "<wp:positionH relativeFrom=\"Page\"/>", ST_RelFromH::Column, std::nullopt, std::nullopt },
        { "<wp:positionH relativeFrom=\" page\"/>", ST_RelFromH::Column, std::nullopt, std::nullopt },
        { "<wp:positionH x:relativeFrom=\"page\"/>", ST_RelFromH::Column, std::nullopt, std::nullopt },
        { "<wp:positionH/>", ST_RelFromH::Column, std::nullopt, std::nullopt },
        { "<wp:positionH relativeFrom=\"page\"><wp:posOffset>abc</wp:posOffset></wp:positionH>", ST_RelFromH::Page, std::nullopt, std::nullopt },
        { "<wp:positionH relativeFrom=\"page\"><wp:posOffset> </wp:posOffset></wp:positionH>", ST_RelFromH::Page, std::nullopt, std::nullopt },
        { "<wp:positionH relativeFrom=\"page\"><wp:posOffset>\n -42 </wp:posOffset></wp:positionH>", ST_RelFromH::Page, -42, std::nullopt },
        { "<wp:positionH relativeFrom=\"page\"><wp:posOffset>5</wp:posOffset><wp:posOffset>6</wp:posOffset></wp:positionH>", ST_RelFromH::Page, 5, std::nullopt },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        auto const& position = read_as<WpPositionH>(result);
        EXPECT_EQ(position.relative_from(), c.frame) << c.xml;
        EXPECT_EQ(position.offset(), c.offset) << c.xml;
        EXPECT_EQ(position.alignment(), c.alignment) << c.xml;
    }

    // The vertical axis falls back to Paragraph. "column" belongs to the horizontal axis, so it is
    // as unknown here as no word at all.
    struct VerticalCase {
        char const* xml;
        ST_RelFromV frame;
    };
    VerticalCase const vertical[] = {
        { "<wp:positionV relativeFrom=\"line\"/>", ST_RelFromV::Line },
        { "<wp:positionV relativeFrom=\"bottomMargin\"/>", ST_RelFromV::BottomMargin },
        { "<wp:positionV relativeFrom=\"column\"/>", ST_RelFromV::Paragraph },
        { "<wp:positionV/>", ST_RelFromV::Paragraph },
    };
    for (auto const& c : vertical) {
        auto result = read(c.xml);
        EXPECT_EQ(read_as<WpPositionV>(result).relative_from(), c.frame) << c.xml;
    }
}

TEST(DrawingGeometry, EditsReplaceOnlyWhatTheyChange)
{
    auto result = read("<wp:positionH a=\"1\" relativeFrom=\"futureFrame\"><wp:align>left</wp:align></wp:positionH>");
    ASSERT_TRUE(result.root);
    // The pointer refers to the element in result.root, so the edits appear in written() without
    // being stored back.
    auto* position = result.root->as<WpPositionH>();
    position->set_relative_from(ST_RelFromH::Margin);
    // Setting an offset removes the wp:align child, as the position is now given by a number. The
    // unknown attribute a="1" stays.
    position->set_offset(-635);
    EXPECT_EQ(result.written(), "<wp:positionH relativeFrom=\"margin\" a=\"1\"><wp:posOffset>-635</wp:posOffset></wp:positionH>");
    EXPECT_EQ(position->offset(), -635);

    auto vertical = read("<wp:positionV/>");
    ASSERT_TRUE(vertical.root);
    // The element had no relativeFrom, so the setter has to add the attribute and not just replace
    // a value.
    vertical.root->as<WpPositionV>()->set_relative_from(ST_RelFromV::TopMargin);
    EXPECT_EQ(vertical.written(), "<wp:positionV relativeFrom=\"topMargin\" />");

    // The ends of the unsigned range: a width of 0 is written and not left out, and the largest
    // height is printed without turning negative.
    EXPECT_EQ(write_element_to_string(Element::make<WpExtent>(WpExtent::make(0, UINT64_MAX))), "<wp:extent cx=\"0\" cy=\"18446744073709551615\" />");
}
