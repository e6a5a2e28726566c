/*
 * Tests how an attribute value is held between reading and writing, under the rule that a Typed
 * field gives back the text it read, understood or not. Where the text is already the value's own
 * spelling, kept_text() is empty; other spellings and unreadable text are kept, and many checks
 * probe where that line falls. Later tests follow attributes through whole elements, where typed
 * fields come first in record order and unknown attributes after them. The hexadecimal reader is
 * compared with a plain digit-by-digit one.
 */
#include "ReadHelpers.h"

#include "docx/core/ElementWriter.h"
#include "docx/core/HexDigits.h"
#include "docx/core/KeptAttributes.h"
#include "docx/core/Measures.h"
#include "docx/core/ShapeRecords.h"
#include "docx/core/TextSink.h"
#include "docx/core/Typed.h"
#include "docx/elements/paragraph/Ind.h"
#include "docx/elements/paragraph/Spacing.h"
#include "docx/elements/run/RFonts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

using namespace quarvel::docx;
using quarvel::docx::test::read;

namespace {

// Goes through write() and not text(), because only write() shows the difference between an absent
// field, which adds nothing, and an empty one, which adds w:v="".
template<typename T>
std::string written(Typed<T> const& typed)
{
    TextSink sink;
    typed.write(sink, "w:v");
    return sink.take_buffer();
}

// Reads `text`, then checks what a copy, a move and a write give back.
template<typename T>
void expect_round_trip(std::string_view text, std::optional<T> value)
{
    SCOPED_TRACE(std::string(text));
    auto typed = Typed<T>::read(text);
    EXPECT_TRUE(typed.present());
    EXPECT_EQ(typed.value(), value);
    EXPECT_EQ(typed.text(), text);
    // The text goes between the quotes exactly as given, so "a&amp;b" must come back as it is and
    // not be escaped a second time.
    EXPECT_EQ(written(typed), " w:v=\"" + std::string(text) + "\"");
    Typed<T> copy = typed;
    EXPECT_EQ(copy, typed);
    EXPECT_EQ(copy.value(), value);
    EXPECT_EQ(copy.text(), text);
    // The copy is not looked at after this, as only the moved-to field has a promised content.
    Typed<T> moved = std::move(copy);
    EXPECT_EQ(moved, typed);
}

}

TEST(Typed, EveryValueAndTextComesBackAsRead)
{
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    constexpr int64_t min = std::numeric_limits<int64_t>::min();
    // Around the widest numbers held in the field itself, and past them.
    struct Signed {
        char const* text;
        std::optional<int64_t> value;
    };
    // The rows sit in pairs on either side of 2^62 and 2^55, with their negative counterparts. A
    // signed number of 56 bits runs from -2^55 to 2^55 - 1, so 36028797018963967 is the last
    // positive one to fit and 36028797018963968 the first that does not. Rows with nullopt still
    // have to give back their text.
    Signed const signed_cases[] = {
        { "0", 0 },
        { "-1", -1 },
        { "24", 24 },
        { "+24", 24 },
        { "4611686018427387903", (int64_t(1) << 62) - 1 },
        { "4611686018427387904", int64_t(1) << 62 },
        { "-4611686018427387904", -(int64_t(1) << 62) },
        { "-4611686018427387905", -(int64_t(1) << 62) - 1 },
        { "36028797018963967", (int64_t(1) << 55) - 1 },
        { "36028797018963968", int64_t(1) << 55 },
        { "-36028797018963968", -(int64_t(1) << 55) },
        { "-36028797018963969", -(int64_t(1) << 55) - 1 },
        { "9223372036854775807", max },
        { "-9223372036854775808", min },
        { "9223372036854775808", std::nullopt },
        { "12pt", std::nullopt },
        { "", std::nullopt },
        { "a&amp;b", std::nullopt },
    };
    for (auto const& c : signed_cases)
        expect_round_trip<int64_t>(c.text, c.value);

    struct Unsigned {
        char const* text;
        std::optional<uint64_t> value;
    };
    // The unit is half a point, so "12pt" is 24. Values with the top bit set, such as 2^63, would
    // turn negative if they passed through a signed type on the way.
    Unsigned const size_cases[] = {
        { "28", 28 },
        { "18446744073709551615", std::numeric_limits<uint64_t>::max() },
        { "13835058055282163712", uint64_t(3) << 62 },
        { "9223372036854775808", uint64_t(1) << 63 },
        { "72057594037927935", (uint64_t(1) << 56) - 1 },
        { "72057594037927936", uint64_t(1) << 56 },
        { "12pt", 24 },
        { "-2", std::nullopt },
    };
    for (auto const& c : size_cases)
        expect_round_trip<HpsMeasure>(c.text, c.value ? std::optional<HpsMeasure>(HpsMeasure { *c.value }) : std::nullopt);

    expect_round_trip<SignedTwipsMeasure>("-567", SignedTwipsMeasure { -567 });
    // An inch is 1440 twips, so -0.5in is -720. The next row is one past the largest signed 32-bit
    // number and is not understood, though it would fit in 64 bits.
    expect_round_trip<SignedTwipsMeasure>("-0.5in", SignedTwipsMeasure { -720 });
    expect_round_trip<SignedTwipsMeasure>("2147483648", std::nullopt);
    expect_round_trip<HexColor>("auto", HexColor {});
    expect_round_trip<HexColor>("FF0000", HexColor { false, { 255, 0, 0, 255 } });
    expect_round_trip<HexColor>("ff0000", HexColor { false, { 255, 0, 0, 255 } });
    expect_round_trip<HexColor>("0A0b0C", HexColor { false, { 10, 11, 12, 255 } });
    // Stricter than HexColor::from_str, which turns bad text into auto: here the value is empty,
    // so a bad colour stays distinct from a real auto.
    expect_round_trip<HexColor>("0A0B0G", std::nullopt);
    expect_round_trip<HexColor>("red", std::nullopt);
    expect_round_trip<ST_Jc>("center", ST_Jc::Center);
    expect_round_trip<ST_Jc>("middle", std::nullopt);
    // An unknown word gives no value at all here, whereas OnOff::parse would return the Unset
    // state.
    expect_round_trip<OnOff>("TRUE", std::nullopt);
    expect_round_trip<OnOff>("off", OnOff(OnOff::State::Off));
}

TEST(Typed, ValuesSetByTheProgramKeepTheirWholeRange)
{
    for (int64_t value : { int64_t(0), int64_t(-5), int64_t(1) << 62, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max() }) {
        auto typed = Typed<int64_t>::of(value);
        EXPECT_EQ(typed.value(), value);
        EXPECT_EQ(typed.text(), std::to_string(value));
        // A value set by the program has no source text to preserve, so its text is made from the
        // number on demand, even at the limits of the type.
        EXPECT_EQ(typed.kept_text(), "");
        Typed<int64_t> copy = typed;
        EXPECT_EQ(copy.value(), value);
    }
    auto widest = Typed<HpsMeasure>::of(HpsMeasure { std::numeric_limits<uint64_t>::max() });
    EXPECT_EQ(widest.text(), "18446744073709551615");
    EXPECT_EQ(widest, Typed<HpsMeasure>::read("18446744073709551615"));
    // The same value as kept text and in its own form are told apart: they are written apart.
    EXPECT_NE(Typed<int64_t>::read("+24"), Typed<int64_t>::of(24));
    EXPECT_EQ(Typed<int64_t>::read("24"), Typed<int64_t>::of(24));
    EXPECT_NE(Typed<int64_t>::read("x"), Typed<int64_t>::read("y"));
    // An absent field is not a zero: the first writes nothing, the second writes "0".
    EXPECT_NE(Typed<int64_t>(), Typed<int64_t>::of(0));
}

TEST(Typed, NumbersReadAndSetAlikeAcrossTheWidthHeldInPlace)
{
    // Up to 56 bits are held in the field itself, wider numbers as their own text: either way
    // a number read in its own form equals the same number set, and keeps no text.
    for (int64_t value : { (int64_t(1) << 55) - 1, int64_t(1) << 55, -(int64_t(1) << 55), -(int64_t(1) << 55) - 1, int64_t(-7), int64_t(0) }) {
        // std::to_string gives the plain decimal form without plus sign or leading zeros, which is
        // the spelling that needs no kept text.
        std::string text = std::to_string(value);
        SCOPED_TRACE(text);
        auto read = Typed<Coordinate>::read(text);
        EXPECT_EQ(read, Typed<Coordinate>::of(Coordinate { value }));
        EXPECT_EQ(read.value(), Coordinate { value });
        EXPECT_TRUE(read.understood());
        EXPECT_EQ(read.kept_text(), "");
        EXPECT_EQ(written(read), " w:v=\"" + text + "\"");
        // For 2^55 - 1 the neighbour is 2^55, so this also compares a number held in place with
        // one held as text. Every value in the list leaves room for adding one.
        EXPECT_NE(read, Typed<Coordinate>::of(Coordinate { value + 1 }));
    }
    // Without a sign bit all 56 bits count, so the last number held in place is 2^56 - 1, twice as
    // far as for signed numbers.
    for (uint64_t value : { (uint64_t(1) << 56) - 1, uint64_t(1) << 56, std::numeric_limits<uint64_t>::max() }) {
        std::string text = std::to_string(value);
        SCOPED_TRACE(text);
        auto read = Typed<uint64_t>::read(text);
        EXPECT_EQ(read, Typed<uint64_t>::of(value));
        EXPECT_EQ(read.value(), value);
        EXPECT_EQ(read.kept_text(), "");
        EXPECT_NE(read, Typed<uint64_t>::of(value - 1));
    }
    // Values of several bytes come back whole.
    HexColor color { false, { 0x01, 0x80, 0xFE, 255 } };
    EXPECT_EQ(Typed<HexColor>::of(color).value(), color);
    EXPECT_EQ(Typed<HexColor>::of(color).text(), "0180FE");
    // -12.5 and -1234567 are both exact in a float, the latter because it is below 2^24 in size,
    // so plain equality is enough.
    EXPECT_EQ(Typed<MeasurementOrPercent>::of(MeasurementOrPercent { -12.5f }).value(), MeasurementOrPercent { -12.5f });
    EXPECT_EQ(Typed<MeasurementOrPercent>::read("-1234567").value(), MeasurementOrPercent { -1234567.0f });
    EXPECT_EQ(Typed<LongHex>::read("89ABCDEF").value(), LongHex { 0x89ABCDEF });
    EXPECT_EQ(Typed<LongHex>::read("89ABCDEF").kept_text(), "");
    EXPECT_EQ(Typed<LongHex>::read("89ABCDEF"), Typed<LongHex>::of(LongHex { 0x89ABCDEF }));
    // Hexadecimal numbers spelt otherwise keep their text.
    EXPECT_EQ(Typed<LongHex>::read("89abcdef").value(), LongHex { 0x89ABCDEF });
    EXPECT_EQ(Typed<LongHex>::read("89abcdef").kept_text(), "89abcdef");
    // The plus sign takes one of the four places, leaving 0A1, which is 0xA1. The writer would
    // spell that "00A1", so the text has to be kept.
    EXPECT_EQ(Typed<ShortHex>::read("+0A1").value(), ShortHex { 0xA1 });
    EXPECT_EQ(Typed<ShortHex>::read("+0A1").text(), "+0A1");
    EXPECT_FALSE(Typed<UcharHex>::read("0G").understood());
    EXPECT_EQ(Typed<UcharHex>::read("0F").value(), UcharHex { 0x0F });
}

TEST(Typed, KeptAttributesAreSpeltAlikeWhereverTheyStand)
{
    // Each kept attribute is written ` name="value"` after the typed ones, however the tag
    // spaces and quotes it and wherever a typed one stands among them.
    struct Case {
        char const* xml;
        char const* written;
    };
    // Two rows repeat a name, and there the attributes end at the repeat: with a second w:val the
    // w:x after it is gone too, and with a second w:x so is w:z. A value in single quotes is
    // rewritten in double quotes, so a double quote inside it becomes &quot;. The w:r rows get a
    // separate closing tag even when empty.
    Case const cases[] = {
        { "<w:jc w:val=\"end\" w:x=\"1\" w:y=\"2\"/>", "<w:jc w:val=\"end\" w:x=\"1\" w:y=\"2\" />" },
        { "<w:jc w:x=\"1\" w:y=\"2\" w:val=\"end\"/>", "<w:jc w:val=\"end\" w:x=\"1\" w:y=\"2\" />" },
        { "<w:jc w:x=\"1\" w:val=\"end\" w:y=\"2\"/>", "<w:jc w:val=\"end\" w:x=\"1\" w:y=\"2\" />" },
        { "<w:jc w:x=\"1\"  w:y=\"2\"   />", "<w:jc w:x=\"1\" w:y=\"2\" />" },
        { "<w:jc\tw:x=\"1\"\n w:y = \"2\"/>", "<w:jc w:x=\"1\" w:y=\"2\" />" },
        { "<w:jc w:x='a\"b' w:y=\"2\" w:z='3'/>", "<w:jc w:x=\"a&quot;b\" w:y=\"2\" w:z=\"3\" />" },
        { "<w:jc w:x=\"1\" w:y=\"\"/>", "<w:jc w:x=\"1\" w:y=\"\" />" },
        { "<w:jc w:val=\"end\" w:val=\"start\" w:x=\"1\"/>", "<w:jc w:val=\"end\" />" },
        { "<w:jc w:x=\"1\" w:y=\"2\" w:x=\"3\" w:z=\"4\"/>", "<w:jc w:x=\"1\" w:y=\"2\" />" },
        { "<w:r w:rsidR=\"00A1\" w:rsidRPr=\"00B2\"/>", "<w:r w:rsidR=\"00A1\" w:rsidRPr=\"00B2\"></w:r>" },
        { "<w:r w:rsidR=\"00A1\"\tw:rsidRPr=\"00B2\"/>", "<w:r w:rsidR=\"00A1\" w:rsidRPr=\"00B2\"></w:r>" },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        ASSERT_TRUE(result.root) << c.xml;
        EXPECT_EQ(result.written(), c.written) << c.xml;
    }
}

TEST(Typed, ACopyChangesApartFromItsOriginal)
{
    auto kept = Typed<int64_t>::read("+24");
    Typed<int64_t> copy = kept;
    // Setting the copy drops the text it kept. If both fields shared that text without counting
    // its users, the original would lose "+24" here.
    copy.set(5);
    EXPECT_EQ(kept.text(), "+24");
    EXPECT_EQ(kept.value(), 24);
    EXPECT_EQ(copy.text(), "5");
    copy = kept;
    // The source is cleared after the assignment, so the copy must hold the text by itself.
    kept.reset();
    EXPECT_EQ(copy.text(), "+24");
    EXPECT_FALSE(kept.present());
    // Self-assignment must not release the old text before copying it, as both are the same.
    copy = copy;
    EXPECT_EQ(copy.text(), "+24");

    // The fields cover the different cases at once: empty text, plain text, escaped text, a word
    // that ST_Hint does not know and an attribute the record has no field for.
    auto fonts = read("<w:rFonts w:ascii=\"\" w:hAnsi=\"Times New Roman\" w:cs=\"odd &amp; &quot;x&quot;\" w:hint=\"weird\" w:x=\"1\"/>");
    ASSERT_TRUE(fonts.root);
    auto* original = fonts.root->as<RFonts>();
    ASSERT_TRUE(original);
    Element cloned = fonts.root->clone();
    auto* copy_fonts = cloned.as<RFonts>();
    ASSERT_TRUE(copy_fonts);
    EXPECT_TRUE(*copy_fonts == *original);
    copy_fonts->ascii.set("Arial");
    copy_fonts->h_ansi.reset();
    copy_fonts->hint.set(ST_Hint::EastAsia);
    // The original keeps every value after three edits to the clone. w:hint moves to the front
    // because typed fields follow the record's order, not the order in the tag.
    EXPECT_EQ(fonts.written(), "<w:rFonts w:hint=\"weird\" w:ascii=\"\" w:hAnsi=\"Times New Roman\" w:cs=\"odd &amp; &quot;x&quot;\" w:x=\"1\" />");
    // The reset field leaves no trace, while w:cs and w:x, which were not touched, come through
    // the clone with their escapes unchanged.
    EXPECT_EQ(write_element_to_string(cloned), "<w:rFonts w:hint=\"eastAsia\" w:ascii=\"Arial\" w:cs=\"odd &amp; &quot;x&quot;\" w:x=\"1\" />");
}

TEST(Typed, AnEmptyTextAttributeStaysPresent)
{
    auto empty = Typed<Text>::read("");
    // Presence cannot be judged by the length of the text: w:v="" was in the document and must be
    // written again, while a reset field writes nothing.
    EXPECT_TRUE(empty.present());
    EXPECT_EQ(empty.value(), std::string_view());
    Typed<Text> copy = empty;
    EXPECT_TRUE(copy.present());
    EXPECT_EQ(copy, empty);
    EXPECT_NE(copy, Typed<Text>());
    EXPECT_EQ(written(copy), " w:v=\"\"");
    copy.reset();
    EXPECT_FALSE(copy.present());
    EXPECT_EQ(written(copy), "");
}

TEST(Typed, AttributesBuiltFromNothingAreWrittenWhole)
{
    // A value or a list that never held text has no bytes at all behind it.
    TextSink sink;
    // A default string_view has a null pointer and length zero, so the code that copies bytes must
    // cope with a null source. The name, the equals sign and both quotes are still due.
    write_attribute(sink, "w:val", std::string_view());
    EXPECT_EQ(sink.take_buffer(), " w:val=\"\"");
    KeptAttributes kept;
    kept.append("w:x", std::string_view());
    kept.append("w:y", "1");
    EXPECT_EQ(kept.text(), " w:x=\"\" w:y=\"1\"");
}

TEST(Typed, RecordsWithManyFieldsKeepTheirAttributesInOrder)
{
    // Typed fields first in the record's order, then what it keeps, each as written.
    auto ind = read("<w:ind w:hanging=\"+0360\" w:z=\"1\" w:left=\"720\" w:firstLineChars=\"99999999999999999999\"/>");
    ASSERT_TRUE(ind.root);
    EXPECT_TRUE(ind.messages().empty());
    EXPECT_EQ(ind.written(), "<w:ind w:left=\"720\" w:hanging=\"+0360\" w:firstLineChars=\"99999999999999999999\" w:z=\"1\" />");
    auto const* record = ind.root->as<Ind>();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->hanging.value(), SignedTwipsMeasure { 360 });
    EXPECT_FALSE(record->first_line_chars.understood());

    // Kept attributes spelt out apart, longer than the tag itself.
    std::string long_value(600, '"');
    std::string xml = "<w:top w:val=\"single\" w:sz=\"4\" w:x='" + long_value + "' w:color=\"auto\"/>";
    auto side = read("<w:pBdr>" + xml + "</w:pBdr>");
    ASSERT_TRUE(side.root);
    std::string quoted;
    for (size_t i = 0; i < long_value.size(); ++i)
        quoted += "&quot;";
    EXPECT_EQ(side.written(), "<w:pBdr><w:top w:val=\"single\" w:color=\"auto\" w:sz=\"4\" w:x=\"" + quoted + "\" /></w:pBdr>");
}

TEST(Typed, AnAttributeGoesOnlyToTheFieldOfItsExactName)
{
    // Names of every length a record lists, each also with one byte changed: the exact name
    // fills its field, any other is kept as written and fills none.
    auto fields_present = [](auto const& record) {
        int present = 0;
        // The parameter's decltype is a const reference, so it is stripped to the bare type before
        // the static fields() can be named on it.
        std::remove_cvref_t<decltype(record)>::fields(record, [&](std::string_view, auto const& field) { present += field.present() ? 1 : 0; });
        return present;
    };
    // A lambda's template argument is awkward to give explicitly, so an empty type_identity object
    // carries the record type in as an argument and lets it be deduced.
    auto expect_matches = [&]<typename Record>(std::type_identity<Record>, std::string_view element, std::string_view name, std::string_view value) {
        auto exact = read("<" + std::string(element) + " " + std::string(name) + "=\"" + std::string(value) + "\"/>");
        ASSERT_TRUE(exact.root) << name;
        auto const* taken = exact.root->as<Record>();
        ASSERT_TRUE(taken) << name;
        EXPECT_EQ(fields_present(*taken), 1) << name;
        EXPECT_TRUE(taken->attributes.empty()) << name;
        for (size_t at = 0; at < name.size(); ++at) {
            std::string other(name);
            // A 'q' is swapped for 'Q' so that the byte differs in either case. For "w:end" the
            // tries are "q:end", "wqend", "w:qnd", "w:eqd" and "w:enq", which covers the prefix
            // and the colon as well as the letters.
            other[at] = other[at] == 'q' ? 'Q' : 'q';
            auto kept = read("<" + std::string(element) + " " + other + "=\"" + std::string(value) + "\"/>");
            ASSERT_TRUE(kept.root) << other;
            auto const* record = kept.root->as<Record>();
            ASSERT_TRUE(record) << other;
            EXPECT_EQ(fields_present(*record), 0) << other;
            // Finding the value under the changed name proves that the attribute was kept and not
            // just ignored.
            EXPECT_EQ(record->attributes.find(other), value) << other;
        }
    };
    for (std::string_view name : { "w:start", "w:end", "w:left", "w:hanging", "w:leftChars", "w:startChars", "w:hangingChars", "w:firstLineChars" })
        expect_matches(std::type_identity<Ind> {}, "w:ind", name, "12");
    for (std::string_view name : { "w:cs", "w:hint", "w:ascii", "w:hAnsi", "w:cstheme", "w:eastAsia", "w:asciiTheme", "w:eastAsiaTheme" })
        expect_matches(std::type_identity<RFonts> {}, "w:rFonts", name, "minorHAnsi");
    for (std::string_view name : { "w:w", "w:type" })
        expect_matches(std::type_identity<TcW> {}, "w:tcW", name, "120");
    // Eight bytes, and past sixteen.
    for (std::string_view name : { "w:before", "w:beforeAutospacing", "w:afterAutospacing" })
        expect_matches(std::type_identity<Spacing> {}, "w:spacing", name, "1");

}

TEST(HexDigits, SixUpperCaseDigitsReadAsTheDigitsOneByOne)
{
    // Every byte value at every place, the other places valid digits: read as a byte-by-byte
    // reading of upper-case digits would, at the boundaries of "0"-"9" and "A"-"F" too.
    auto expected = [](std::string const& text) -> std::optional<uint32_t> {
        uint32_t value = 0;
        for (char c : text) {
            int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0)
                return std::nullopt;
            value = value << 4 | static_cast<uint32_t>(digit);
        }
        return value;
    };
    // The all-zero and all-F bases put the lowest and highest digits beside the tested byte, so a
    // carry from one place into the next would change the result.
    for (std::string base : { "000000", "FFFFFF", "9A0F5B" }) {
        for (size_t place = 0; place < 6; ++place) {
            for (int byte = 0; byte < 256; ++byte) {
                std::string text = base;
                // Zero is among the bytes tried. The string holds it like any other, and the
                // reader gets a pointer without a length, so it has to read exactly six bytes and
                // not stop at a zero.
                text[place] = static_cast<char>(byte);
                uint32_t value = 0;
                bool read = read_six_upper_hex_digits(text.data(), value);
                auto want = expected(text);
                // Success is compared first because the value means something only when the
                // reading succeeded.
                ASSERT_EQ(read, want.has_value()) << place << " " << byte;
                if (want) {
                    EXPECT_EQ(value, *want) << text;
                }
            }
        }
    }
    uint32_t value = 0;
    ASSERT_TRUE(read_six_upper_hex_digits("0180FE", value));
    EXPECT_EQ(value, 0x0180FEu);
    // '/' comes just before '0', '@' just before 'A' and 'G' just after 'F', so "/09@AG" tests the
    // edges of both digit ranges. Every string here has six bytes, as the reader requires.
    for (char const* text : { "ff0000", "0A0b0C", "0A0B0G", "/09@AG", "FF FF ", "\x80\x80\x80\x80\x80\x80" })
        EXPECT_FALSE(read_six_upper_hex_digits(text, value)) << text;
}

TEST(Typed, ColoursInOtherCaseKeepTheirText)
{
    // Only the writer's spelling is held as a value alone; any other case keeps its text.
    struct Case {
        char const* text;
        bool kept;
    };
    // "auto" is the writer's own word and needs no text, but "Auto" does, although both name the
    // same colour. One lower-case digit is enough, as in "FfFFFF".
    Case const cases[] = { { "FFFFFF", false }, { "000000", false }, { "auto", false }, { "ffffff", true }, { "FfFFFF", true }, { "Auto", true } };
    for (auto const& c : cases) {
        auto color = Typed<HexColor>::read(c.text);
        EXPECT_EQ(!color.kept_text().empty(), c.kept) << c.text;
        EXPECT_EQ(written(color), std::string(" w:v=\"") + c.text + "\"") << c.text;
    }
}
