// The one reader of each simple type, run through every family that uses it: the same text
// reads the same everywhere, and is written back exactly as read.

#include "ReadHelpers.h"

#include "docx/core/Borders.h"
#include "docx/core/KeptAttributes.h"
#include "docx/core/Measures.h"
#include "docx/core/ShapeRecords.h"
#include "docx/core/TableWidth.h"
#include "docx/core/TextSink.h"
#include "docx/core/Typed.h"
#include "docx/elements/numbering/Lvl.h"
#include "docx/elements/paragraph/Ind.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/paragraph/Spacing.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/run/Shd.h"
#include "docx/elements/section/PgMar.h"
#include "docx/elements/section/SectPr.h"
#include "docx/elements/settings/Settings.h"
#include "docx/elements/styles/Style.h"
#include "docx/elements/table/TblGrid.h"
#include "docx/elements/table/TrPr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace quarvel::docx;
using quarvel::docx::test::read;

namespace {

// `from` must not be empty, since an empty text is found at every position.
std::string replace_all(std::string text, std::string_view from, std::string_view to)
{
    // The search resumes behind the inserted text, so a replacement that itself contains `from` is
    // not replaced again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// One family's use of a reader: the XML with VALUE where the text goes, and how the value in
// effect is found in what was read.
template<typename Result>
struct Use {
    // Names the family in failure messages, which is how a failing use is told apart from the
    // others given the same text.
    char const* family;
    char const* xml;
    // Receives the root element of what was read. It may use accessors without checking them,
    // because the XML beside it supplies the element it looks for.
    std::function<Result(Element const&)> value;
};

// The text is pasted into the XML as it stands, so it must already be valid inside a double-quoted
// attribute. The fatal assertion leaves only this function, so the caller goes on with its next
// case.
template<typename Result>
void expect_read_alike(std::vector<Use<Result>> const& uses, std::string_view text, Result expected)
{
    for (auto const& use : uses) {
        std::string xml = replace_all(use.xml, "VALUE", text);
        auto result = read(xml);
        ASSERT_TRUE(result.root) << use.family << ": " << xml;
        // A value that is not understood is still no reason for a message.
        EXPECT_TRUE(result.messages().empty()) << use.family << ": " << xml;
        EXPECT_EQ(use.value(*result.root), expected) << use.family << ": " << text;
        // Written back as read, whatever was understood of it.
        EXPECT_NE(result.written().find(std::string("\"") + std::string(text) + "\""), std::string::npos) << use.family << ": " << result.written();
    }
}

}

// The same texts are tried on toggle elements, on accessors that give the answer directly, and on
// the `w:default` attribute of a style.
TEST(SimpleTypeReaders, OneToggleRuleInEveryFamily)
{
    std::vector<Use<bool>> const uses = {
        { "run", "<w:rPr><w:b w:val=\"VALUE\"/></w:rPr>", [](Element const& e) { return toggle_is_on(e.as<RPr>()->b()->val); } },
        { "paragraph", "<w:pPr><w:keepNext w:val=\"VALUE\"/></w:pPr>", [](Element const& e) { return toggle_is_on(e.as<PPr>()->keep_next()->val); } },
        { "numbering", "<w:lvl w:ilvl=\"0\"><w:isLgl w:val=\"VALUE\"/></w:lvl>", [](Element const& e) { return e.as<Lvl>()->is_legal(); } },
        { "settings", "<w:settings><w:evenAndOddHeaders w:val=\"VALUE\"/></w:settings>", [](Element const& e) { return e.as<Settings>()->even_and_odd_headers(); } },
        { "section", "<w:sectPr><w:titlePg w:val=\"VALUE\"/></w:sectPr>", [](Element const& e) { return toggle_is_on(e.as<SectPr>()->last<TitlePg>()->val); } },
        { "styles", "<w:style w:default=\"VALUE\"/>", [](Element const& e) { return e.as<Style>()->is_default(); } },
    };
    struct Case {
        char const* text;
        bool on;
    };
    // Only spellings of false, 0 and off turn a toggle off, with the capitals tried here making no
    // difference. Anything else is on, including "no", an empty text and a zero with a blank
    // before it.
    Case const cases[] = {
        { "true", true }, { "1", true }, { "on", true }, { "false", false }, { "0", false }, { "off", false },
        // Other spellings are kept for writing and read the same way everywhere.
        { "False", false }, { "FALSE", false }, { "Off", false }, { "OFF", false }, { "TRUE", true }, { "yes", true }, { "no", true },
        { " 0", true }, { "", true },
    };
    for (auto const& c : cases)
        expect_read_alike(uses, c.text, c.on);

    // Without w:val a toggle element is on; an on/off attribute that is absent is off.
    EXPECT_TRUE(toggle_is_on(read("<w:b/>").root->as<B>()->val));
    // The missing attribute is the opposite case to the missing `w:val`: there the element's
    // presence already means on, here nothing is present.
    EXPECT_FALSE(read("<w:style/>").root->as<Style>()->is_default());
}

// Each text is tried in three groups of fields: signed twips, unsigned twips and half points. An
// empty expectation means the text is not understood.
TEST(SimpleTypeReaders, OneMeasureRuleInEveryFamily)
{
    // The table width must stay last in this list, because the loop below leaves out the last
    // entry for one of the texts.
    std::vector<Use<std::optional<int64_t>>> const signed_twips = {
        { "paragraph", "<w:ind w:left=\"VALUE\"/>", [](Element const& e) -> std::optional<int64_t> {
             auto v = e.as<Ind>()->left.value();
             return v ? std::optional<int64_t>(v->value) : std::nullopt;
         } },
        { "section", "<w:pgMar w:top=\"VALUE\"/>", [](Element const& e) -> std::optional<int64_t> {
             auto v = e.as<PgMar>()->top.value();
             return v ? std::optional<int64_t>(v->value) : std::nullopt;
         } },
        { "table", "<w:tblW w:w=\"VALUE\" w:type=\"dxa\"/>", [](Element const& e) -> std::optional<int64_t> {
             auto v = e.as<TblW>()->w.value();
             // A table width keeps its fraction, so it is rounded before comparing: -0.5cm is
             // about -283.46 twips and becomes -283, the whole number the other fields hold.
             return v ? std::optional<int64_t>(std::llround(v->value)) : std::nullopt;
         } },
    };
    // These fields take no negative value. The left page margin belongs here, while the top margin
    // is among the signed ones above.
    std::vector<Use<std::optional<int64_t>>> const unsigned_twips = {
        { "paragraph", "<w:spacing w:before=\"VALUE\"/>", [](Element const& e) -> std::optional<int64_t> {
             auto v = e.as<Spacing>()->before.value();
             return v ? std::optional<int64_t>(v->value) : std::nullopt;
         } },
        { "section", "<w:pgMar w:left=\"VALUE\"/>", [](Element const& e) -> std::optional<int64_t> {
             auto v = e.as<PgMar>()->left.value();
             return v ? std::optional<int64_t>(v->value) : std::nullopt;
         } },
        { "table grid", "<w:gridCol w:w=\"VALUE\"/>", [](Element const& e) -> std::optional<int64_t> {
             auto v = e.as<GridCol>()->w.value();
             return v ? std::optional<int64_t>(v->value) : std::nullopt;
         } },
        { "table row", "<w:trHeight w:val=\"VALUE\"/>", [](Element const& e) -> std::optional<int64_t> {
             auto v = e.as<TrHeight>()->val.value();
             return v ? std::optional<int64_t>(v->value) : std::nullopt;
         } },
        { "settings", "<w:settings><w:defaultTabStop w:val=\"VALUE\"/></w:settings>", [](Element const& e) -> std::optional<int64_t> {
             auto v = e.as<Settings>()->default_tab_stop();
             return v ? std::optional<int64_t>(*v) : std::nullopt;
         } },
    };
    std::vector<Use<std::optional<int64_t>>> const half_points = {
        { "run size", "<w:sz w:val=\"VALUE\"/>", [](Element const& e) -> std::optional<int64_t> {
             auto v = e.as<Sz>()->val.value();
             // The size is stored as an unsigned 64-bit number and is brought to the signed type
             // shared by the expectations.
             return v ? std::optional<int64_t>(static_cast<int64_t>(v->value)) : std::nullopt;
         } },
        { "run kerning", "<w:kern w:val=\"VALUE\"/>", [](Element const& e) -> std::optional<int64_t> {
             auto v = e.as<Kern>()->val.value();
             return v ? std::optional<int64_t>(v->value) : std::nullopt;
         } },
    };
    struct Case {
        char const* text;
        std::optional<int64_t> twips;
        std::optional<int64_t> unsigned_twips;
        std::optional<int64_t> half_points;
    };
    // A number without a unit is taken in the field's own unit, so 720 stays 720 in each column,
    // while 1in is 1440 twips or 144 half points. Results are rounded to the nearest whole: 2.5cm
    // is about 1417.3 twips and 141.7 half points, giving 1417 and 142. Digits may be missing on
    // one side of the point but not on both, so .5in and 5.in are read and .in is not.
    Case const cases[] = {
        { "720", 720, 720, 720 },
        { "+720", 720, 720, 720 },
        { "-720", -720, {}, {} },
        { "1in", 1440, 1440, 144 },
        { ".5in", 720, 720, 72 },
        { "5.in", 7200, 7200, 720 },
        { "-0.5cm", -283, {}, {} },
        { "2.5cm", 1417, 1417, 142 },
        { "12pt", 240, 240, 24 },
        { "1pc", 240, 240, 24 },
        // No exponent, no blanks, no other unit: not understood anywhere, and written back.
        { "1e3pt", {}, {}, {} },
        { "1 in", {}, {}, {} },
        { "1in ", {}, {}, {} },
        { "1em", {}, {}, {} },
        { "abc", {}, {}, {} },
        { ".in", {}, {}, {} },
        // Beyond the range of the field: refused the same everywhere, never clamped.
        { "99999999in", {}, {}, {} },
        { "4294967296", {}, {}, {} },
    };
    for (auto const& c : cases) {
        // A table measure's plain number is a decimal of its own type, without the 32-bit range.
        bool plain_number = std::string_view(c.text) == "4294967296";
        // For 4294967296, one more than 32 bits can hold, the list is copied without its last
        // entry, the table width. For 99999999in the table width stays in and must refuse it like
        // the others.
        expect_read_alike(plain_number ? std::vector(signed_twips.begin(), signed_twips.end() - 1) : signed_twips, c.text, c.twips);
        expect_read_alike(unsigned_twips, c.text, c.unsigned_twips);
    }
    // Half points: w:sz takes any unsigned 64-bit number, w:kern the 32-bit range.
    for (auto const& c : cases) {
        std::string_view text = c.text;
        // The two half-point fields differ on these texts, so one expectation cannot serve both;
        // they are checked one by one after the loop.
        if (text == "4294967296" || text == "99999999in")
            continue;
        expect_read_alike(half_points, c.text, c.half_points);
    }
    // 99999999 times 144 is 14399999856, which is too large for 32 bits but fits the 64 bits of
    // `w:sz`. The same text is refused by `w:kern`.
    EXPECT_EQ(read("<w:sz w:val=\"99999999in\"/>").root->as<Sz>()->val.value(), HpsMeasure { 14399999856 });
    EXPECT_FALSE(read("<w:kern w:val=\"99999999in\"/>").root->as<Kern>()->val.understood());
    EXPECT_EQ(read("<w:sz w:val=\"18446744073709551615\"/>").root->as<Sz>()->val.value()->value, UINT64_MAX);
    EXPECT_FALSE(read("<w:kern w:val=\"4294967296\"/>").root->as<Kern>()->val.understood());
}

// Whole numbers, alignment words and colours are each read through several elements that must
// agree. Text that cannot be read gives an empty value but is written back unchanged.
TEST(SimpleTypeReaders, NumbersWordsAndColours)
{
    struct NumberCase {
        char const* text;
        std::optional<int64_t> decimal;
        std::optional<uint64_t> unsigned_number;
    };
    // A plus sign and leading zeros are accepted, blanks and units are not. The long numbers sit
    // at the limits: 9223372036854775808 is one too many for the signed type but fits the unsigned
    // one, and 18446744073709551616 is one too many for both.
    NumberCase const numbers[] = {
        { "24", 24, 24u }, { "+24", 24, 24u }, { "007", 7, 7u }, { "-1", -1, {} }, { "24 ", {}, {} }, { "24pt", {}, {} }, { "x", {}, {} }, { "", {}, {} },
        { "9223372036854775807", INT64_MAX, 9223372036854775807u }, { "9223372036854775808", {}, 9223372036854775808u }, { "18446744073709551616", {}, {} },
    };
    for (auto const& c : numbers) {
        std::string text = c.text;
        EXPECT_EQ(read("<w:ilvl w:val=\"" + text + "\"/>").root->as<Ilvl>()->val.value(), c.decimal) << text;
        EXPECT_EQ(read("<w:gridSpan w:val=\"" + text + "\"/>").root->as<GridSpan>()->val.value(), c.decimal) << text;
        EXPECT_EQ(read("<w:outlineLvl w:val=\"" + text + "\"/>").root->as<OutlineLvl>()->val.value(), c.decimal) << text;
        // Numbering identifiers use the unsigned reader, so -1 is refused here although the three
        // fields above accept it.
        EXPECT_EQ(read("<w:numId w:val=\"" + text + "\"/>").root->as<NumId>()->val.value(), c.unsigned_number) << text;
        EXPECT_EQ(read("<w:abstractNumId w:val=\"" + text + "\"/>").root->as<AbstractNumId>()->val.value(), c.unsigned_number) << text;
        // The spelling survives even when the value was understood: 007 reads as 7 and is still
        // written as 007.
        EXPECT_EQ(read("<w:ilvl w:val=\"" + text + "\"/>").written(), "<w:ilvl w:val=\"" + text + "\" />");
    }

    struct WordCase {
        char const* text;
        std::optional<ST_Jc> jc;
    };
    // Words must match exactly, capitals included, so "Both" is not read as "both".
    WordCase const words[] = { { "both", ST_Jc::Both }, { "left", ST_Jc::Left }, { "Both", {} }, { "justify", {} }, { "", {} } };
    for (auto const& c : words) {
        std::string text = c.text;
        EXPECT_EQ(read("<w:jc w:val=\"" + text + "\"/>").root->as<Jc>()->val.value(), c.jc) << text;
        EXPECT_EQ(read("<w:lvlJc w:val=\"" + text + "\"/>").root->as<LvlJc>()->val.value(), c.jc) << text;
        EXPECT_EQ(read("<w:jc w:val=\"" + text + "\"/>").written(), "<w:jc w:val=\"" + text + "\" />");
    }

    struct ColourCase {
        char const* text;
        std::optional<std::string> colour;
    };
    // Hex digits are brought to capitals, and a three-digit colour has each digit doubled, so F00
    // becomes FF0000. The word auto is accepted only in small letters, and a leading # is refused.
    ColourCase const colours[] = {
        { "auto", "auto" }, { "FF0000", "FF0000" }, { "ff0000", "FF0000" }, { "F00", "FF0000" },
        { "AUTO", {} }, { "#FF0000", {} }, { "red", {} }, { "", {} },
    };
    // Turns the colour into text but keeps "not understood" as an empty optional, so it cannot be
    // mistaken for a colour with empty text.
    auto text_of = [](std::optional<HexColor> colour) { return colour ? std::optional<std::string>(colour->text()) : std::nullopt; };
    for (auto const& c : colours) {
        std::string text = c.text;
        EXPECT_EQ(text_of(read("<w:color w:val=\"" + text + "\"/>").root->as<Color>()->val.value()), c.colour) << text;
        EXPECT_EQ(text_of(read("<w:shd w:fill=\"" + text + "\"/>").root->as<Shd>()->fill.value()), c.colour) << text;
        EXPECT_EQ(text_of(read("<w:tblBorders><w:top w:color=\"" + text + "\"/></w:tblBorders>").root->as<TblBorders>()->side(Kind::TblBordersTop)->color.value()), c.colour) << text;
        // The normalised colour is for reading only; F00 is written back as F00.
        EXPECT_EQ(read("<w:color w:val=\"" + text + "\"/>").written(), "<w:color w:val=\"" + text + "\" />");
    }
}

// Text as read is kept only until the program sets or resets the value.
TEST(SimpleTypeReaders, AValueSetByTheProgramIsWrittenInItsOwnForm)
{
    auto size = read("<w:sz w:val=\"12pt\"/>");
    auto* sz = size.root->as<Sz>();
    // 12 points are 24 half points, yet the text stays "12pt" until a value is set.
    EXPECT_EQ(sz->val.value(), HpsMeasure { 24 });
    EXPECT_EQ(sz->val.text(), "12pt");
    // Setting a value discards the text as read, so the plain 28 is written rather than a length
    // in points.
    sz->val.set(HpsMeasure { 28 });
    EXPECT_EQ(size.written(), "<w:sz w:val=\"28\" />");
    auto toggle = read("<w:b w:val=\"0\" x:y=\"z\"/>");
    // Resetting removes the `w:val` attribute itself, and the unknown attribute beside it stays.
    toggle.root->as<B>()->val.reset();
    EXPECT_EQ(toggle.written(), "<w:b x:y=\"z\" />");

    // A value in its own form keeps no text of its own; one spelt otherwise keeps it.
    EXPECT_EQ(Typed<uint32_t>::read("24").kept_text(), "");
    // The value is 24 in both cases, but writing it out would lose the plus sign, so this spelling
    // has to be kept.
    EXPECT_EQ(Typed<uint32_t>::read("+24").kept_text(), "+24");
    EXPECT_EQ(Typed<HexColor>::read("FFFFFF").kept_text(), "");
    EXPECT_EQ(Typed<HexColor>::read("ffffff").kept_text(), "ffffff");
    EXPECT_EQ(Typed<LongHex>::read("00ab12CD").value(), LongHex { 0x00AB12CD });
    // Seven digits are refused where eight are read, so a long hex number is not padded. The
    // one-byte type below does accept a single digit, even with a sign.
    EXPECT_FALSE(Typed<LongHex>::read("0ab12CD").understood());
    EXPECT_EQ(Typed<UcharHex>::read("+F").value(), UcharHex { 15 });
    EXPECT_EQ(Typed<ShortHex>::read("F0b7").value(), ShortHex { 0xF0B7 });
}

// Numbers are written without an exponent and with no more digits than they need.
TEST(SimpleTypeReaders, NumberTextIsTheShortestPlainForm)
{
    struct Case {
        float value;
        char const* text;
    };
    // 0.1f is not exactly a tenth, but the short form is enough to identify it. 1e20f is written
    // out with all its zeros. 16777217 has no exact float, so the literal is already 16777216
    // before any text is made. Negative zero keeps its sign.
    Case const cases[] = {
        { 5000.0f, "5000" },
        { 12.5f, "12.5" },
        { 0.1f, "0.1" },
        { -108.0f, "-108" },
        { 0.0f, "0" },
        { -0.0f, "-0" },
        { 1e20f, "100000000000000000000" },
        { 16777217.0f, "16777216" },
        // Never "NaN" or "inf": no other program reads them.
        { std::numeric_limits<float>::quiet_NaN(), "0" },
        { std::numeric_limits<float>::infinity(), "0" },
        { -std::numeric_limits<float>::infinity(), "0" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(number_text(c.value), c.text) << c.value;
}

// One reader takes all three forms and returns a float, or nothing when the text does not fit any
// of them.
TEST(SimpleTypeReaders, TableMeasuresTakeNumbersPercentagesAndLengths)
{
    struct Case {
        char const* text;
        std::optional<float> value;
    };
    // Percentages count in fiftieths of a percent, so 50% gives 2500 and 12.5% gives 625. Lengths
    // become twips, with 1in as 1440, and unit names must be in small letters. A percent sign
    // without digits is refused, as are exponents and blanks on either side.
    Case const cases[] = {
        { "5000", 5000 }, { "+100", 100 }, { "-108", -108 }, { ".5", 0.5f }, { "5.", 5 }, { "50%", 2500 }, { "12.5%", 625 }, { "-5%", -250 },
        { "1in", 1440 }, { "-1in", -1440 }, { "1e3", {} }, { " 100", {} }, { "100 ", {} }, { "%", {} }, { "inf", {} }, { "", {} }, { "1IN", {} },
    };
    for (auto const& c : cases) {
        auto value = read_measurement_or_percent(c.text);
        EXPECT_EQ(value ? std::optional<float>(value->value) : std::nullopt, c.value) << c.text;
    }
}

TEST(KeptAttributes, HoldsAttributesAsOnePieceOfText)
{
    KeptAttributes kept;
    EXPECT_TRUE(kept.empty());
    // Values are appended in the escaped form they have in XML. A bare double quote is turned into
    // its entity, because it would end the attribute, while an existing `&amp;` is left alone and
    // not escaped twice.
    kept.append("w:rsidR", "00A1");
    kept.append("x:q", "say \"hi\"");
    kept.append("w:e", "a&amp;b");
    // Each attribute brings its own leading blank, so the text can directly follow an element's
    // name.
    EXPECT_EQ(kept.text(), " w:rsidR=\"00A1\" x:q=\"say &quot;hi&quot;\" w:e=\"a&amp;b\"");
    EXPECT_EQ(kept.find("w:e"), "a&amp;b");
    EXPECT_EQ(kept.find("x:q"), "say &quot;hi&quot;");
    // "w:rsid" is only the beginning of the stored "w:rsidR"; a search must match the whole name.
    EXPECT_FALSE(kept.find("w:rsid"));
    EXPECT_EQ(kept.list(), (Attributes { { "w:rsidR", "00A1" }, { "x:q", "say &quot;hi&quot;" }, { "w:e", "a&amp;b" } }));

    // Setting a known name replaces the value where it stands, while a new name goes to the end,
    // so the order of the others is kept.
    kept.set("x:q", "1");
    kept.set("w:new", "2");
    EXPECT_EQ(kept.text(), " w:rsidR=\"00A1\" x:q=\"1\" w:e=\"a&amp;b\" w:new=\"2\"");
    EXPECT_TRUE(kept.remove("w:rsidR"));
    // The result tells whether something was removed, so a second removal of the same name gives
    // false.
    EXPECT_FALSE(kept.remove("w:rsidR"));
    EXPECT_TRUE(kept.remove("w:new"));
    EXPECT_EQ(kept.text(), " x:q=\"1\" w:e=\"a&amp;b\"");

    TextSink sink;
    kept.write(sink);
    EXPECT_EQ(sink.buffer(), kept.text());
}

TEST(KeptAttributes, OpaqueShapesKeepEveryAttributeInOrder)
{
    // The last attribute is in single quotes and contains a bare double quote, and a namespace
    // declaration stands among the ordinary attributes.
    auto square = read("<wp:wrapSquare wrapText=\"bothSides\" xmlns:x=\"urn:x\" v='&amp;\"'/>");
    ASSERT_TRUE(square.root);
    auto list = square.root->as<WpWrapSquare>()->attributes.list();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], (Attribute { "wrapText", "bothSides" }));
    EXPECT_EQ(list[1], (Attribute { "xmlns:x", "urn:x" }));
    // Attributes are written in double quotes, so the bare quote becomes `&quot;` while the entity
    // before it is unchanged.
    EXPECT_EQ(list[2], (Attribute { "v", "&amp;&quot;" }));
    EXPECT_EQ(square.written(), "<wp:wrapSquare wrapText=\"bothSides\" xmlns:x=\"urn:x\" v=\"&amp;&quot;\" />");

    // The byte 0xFF does not occur in valid UTF-8. It must lead to exactly one message, which
    // names the element it was found in.
    auto invalid = read("<x:a v=\"\xff\"/>");
    ASSERT_EQ(invalid.messages().size(), 1u);
    EXPECT_EQ(invalid.messages()[0], "attribute is not valid UTF-8 in: x:a");
}
