#include "docx/elements/styles/ReadWriteCase.h"

#include "docx/core/GenericElement.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/numbering/AbstractNum.h"
#include "docx/elements/numbering/Legacy.h"
#include "docx/elements/numbering/Lvl.h"
#include "docx/elements/numbering/LvlOverride.h"
#include "docx/elements/numbering/Num.h"
#include "docx/elements/numbering/NumFmt.h"
#include "docx/elements/numbering/NumPr.h"
#include "docx/elements/numbering/Numbering.h"
#include "docx/elements/paragraph/Tab.h"

#include <gtest/gtest.h>

using namespace quarvel::docx;
using quarvel::docx::test::expect_read_write;
using quarvel::docx::test::read;
using quarvel::docx::test::root_record;
using quarvel::docx::test::ReadWriteCase;

TEST(Numbering, RootsRoundTripInSchemaOrder)
{
    ReadWriteCase const cases[] = {
        { "<w:numbering xmlns:w=\"urn:w\" a=\"&amp;\"/>", "<w:numbering xmlns:w=\"urn:w\" a=\"&amp;\" />" },
        { "<w:numbering></w:numbering>", "<w:numbering />" },
        // Picture bullets, then every abstract definition, then the instances, as the schema
        // wants them; each kind keeps its own order.
        { "<w:numbering>\n<w:numPicBullet w:numPicBulletId=\"0\"><w:pict/></w:numPicBullet>\n<w:abstractNum w:abstractNumId=\"1\"/>"
          "<w:num w:numId=\"1\"/><w:abstractNum w:abstractNumId=\"2\"/><w:num w:numId=\"2\"/></w:numbering>",
            "<w:numbering><w:numPicBullet w:numPicBulletId=\"0\"><w:pict /></w:numPicBullet><w:abstractNum w:abstractNumId=\"1\" />"
            "<w:abstractNum w:abstractNumId=\"2\" /><w:num w:numId=\"1\" /><w:num w:numId=\"2\" /></w:numbering>" },
        { "<w:numbering><w:numbering><w:num w:numId=\"3\"/></w:numbering></w:numbering>",
            "<w:numbering><w:numbering><w:num w:numId=\"3\" /></w:numbering></w:numbering>" },
        { "<w:numbering><w:num w:numId=\"1\"/>", "<w:numbering><w:num w:numId=\"1\" /></w:numbering>",
            { "expected to see a closing tag for: w:numbering" } },
    };
    for (auto const& test : cases)
        expect_read_write(test);
}

TEST(Numbering, LookupsTakeTheFirstOfAnId)
{
    auto result = read("<w:numbering><w:abstractNum w:abstractNumId=\"4\"><w:nsid w:val=\"1\"/></w:abstractNum>"
                       "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"4\"/></w:num><w:num w:numId=\"1\"><w:abstractNumId w:val=\"5\"/></w:num>"
                       "<w:abstractNum w:abstractNumId=\"4\"/><w:numbering><w:num w:numId=\"9\"/></w:numbering></w:numbering>");
    auto const& numbering = root_record<Numbering>(result);
    ASSERT_TRUE(numbering.find_num(1));
    EXPECT_EQ(numbering.find_num(1)->abstract_num_id(), 4u);
    EXPECT_EQ(numbering.find_abstract_num(4)->children.size(), 1u);
    // A nested part's instances are not the document's.
    EXPECT_FALSE(numbering.find_num(9));
    EXPECT_FALSE(numbering.find_abstract_num(1));
}

TEST(Numbering, BuildersPlaceDefinitionsBeforeInstances)
{
    auto result = read("<w:numbering><w:numPicBullet/><w:abstractNum w:abstractNumId=\"0\"/><w:num w:numId=\"1\"/><w:numIdMacAtCleanup w:val=\"1\"/></w:numbering>");
    Numbering numbering = root_record<Numbering>(result);
    AbstractNum& definition = numbering.add_abstract_num(AbstractNum::make(7));
    Lvl level = Lvl::make(0);
    level.set_child(Element::make<NumFmt>(NumFmt::make(ST_NumberFormat::UpperRoman)));
    level.set_child(Element::make<Start>(Start::with_val(3)));
    definition.add_level(std::move(level));
    numbering.add_num(Num::make(2, 7));
    EXPECT_EQ(write_element_to_string(Element::make<Numbering>(numbering)),
        "<w:numbering><w:numPicBullet /><w:abstractNum w:abstractNumId=\"0\" /><w:abstractNum w:abstractNumId=\"7\">"
        "<w:lvl w:ilvl=\"0\"><w:start w:val=\"3\" /><w:numFmt w:val=\"upperRoman\" /></w:lvl></w:abstractNum>"
        "<w:num w:numId=\"1\" /><w:num w:numId=\"2\"><w:abstractNumId w:val=\"7\" /></w:num><w:numIdMacAtCleanup w:val=\"1\" /></w:numbering>");
}

TEST(AbstractNum, ReadAsWritten)
{
    struct Case {
        char const* input;
        char const* output;
        uint64_t id;
    };
    Case const cases[] = {
        { "<w:abstractNum/>", "<w:abstractNum />", 0 },
        { "<w:abstractNum w:abstractNumId=\"+7\"/>", "<w:abstractNum w:abstractNumId=\"+7\" />", 7 },
        { "<w:abstractNum w:abstractNumId=\"007\"/>", "<w:abstractNum w:abstractNumId=\"007\" />", 7 },
        { "<w:abstractNum w15:restartNumberingAfterBreak=\"0\" w:abstractNumId=\"-1\"/>",
            "<w:abstractNum w:abstractNumId=\"-1\" w15:restartNumberingAfterBreak=\"0\" />", 0 },
        { "<w:abstractNum w:abstractNumId=\"1.5\"/>", "<w:abstractNum w:abstractNumId=\"1.5\" />", 0 },
        { "<w:abstractNum w:abstractNumId=\" 3\"/>", "<w:abstractNum w:abstractNumId=\" 3\" />", 0 },
        { "<w:abstractNum w:abstractNumId=\"18446744073709551616\"/>", "<w:abstractNum w:abstractNumId=\"18446744073709551616\" />", 0 },
        { "<w:abstractNum w:abstractNumId=\"18446744073709551615\"></w:abstractNum>", "<w:abstractNum w:abstractNumId=\"18446744073709551615\" />",
            18446744073709551615u },
    };
    for (auto const& test : cases) {
        auto result = read(test.input);
        EXPECT_EQ(result.written(), test.output);
        EXPECT_EQ(root_record<AbstractNum>(result).id(), test.id) << test.input;
    }
}

TEST(AbstractNum, ChildrenAndLevels)
{
    auto result = read("<w:abstractNum w:abstractNumId=\"3\"><w:nsid w:val=\"1A2B\"/><w:multiLevelType w:val=\"hybridMultilevel\"/>"
                       "<w:tmpl w:val=\"04090019\"/><w:name w:val=\"List\"/><w:numStyleLink w:val=\"Legal&amp;List\"/>"
                       "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/></w:lvl><w:lvl w:ilvl=\"1\"/><w:lvl w:ilvl=\"0\"><w:start w:val=\"5\"/></w:lvl>"
                       "</w:abstractNum>");
    auto const& definition = root_record<AbstractNum>(result);
    EXPECT_EQ(definition.num_style_link(), "Legal&amp;List");
    ASSERT_TRUE(definition.level(0));
    EXPECT_EQ(definition.level(0)->start(), 1);
    EXPECT_TRUE(definition.level(1));
    EXPECT_FALSE(definition.level(2));
    size_t levels = 0;
    definition.for_each_level([&](Lvl const&) { ++levels; });
    EXPECT_EQ(levels, 3u);
    EXPECT_EQ(definition.children.size(), 8u);
    EXPECT_FALSE(root_record<AbstractNum>(read("<w:abstractNum/>")).num_style_link());
    EXPECT_EQ(root_record<AbstractNum>(read("<w:abstractNum><w:numStyleLink/></w:abstractNum>")).num_style_link(), "");
}

TEST(Num, KeepsEveryOverrideAndEveryOtherChild)
{
    ReadWriteCase const cases[] = {
        { "<w:num/>", "<w:num />" },
        { "<w:num w:numId=\"+5\" w16cid:durableId=\"1\"></w:num>", "<w:num w:numId=\"+5\" w16cid:durableId=\"1\" />" },
        // Every override is kept, and children of any other name, content and all: nothing ends the
        // instance early.
        { "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"1\"/></w:lvlOverride>"
          "<x:ext><x:deep>text</x:deep></x:ext><w:lvlOverride w:ilvl=\"1\"><w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"bullet\"/></w:lvl></w:lvlOverride></w:num>",
            "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\" /><w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"1\" /></w:lvlOverride>"
            "<x:ext><x:deep>text</x:deep></x:ext><w:lvlOverride w:ilvl=\"1\"><w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"bullet\" /></w:lvl></w:lvlOverride></w:num>" },
    };
    for (auto const& test : cases)
        expect_read_write(test);

    auto result = read(cases[2].input);
    auto const& instance = root_record<Num>(result);
    EXPECT_EQ(instance.id(), 1u);
    EXPECT_EQ(instance.abstract_num_id(), 0u);
    ASSERT_TRUE(instance.lvl_override(0));
    EXPECT_EQ(instance.lvl_override(0)->start_override(), 1);
    EXPECT_FALSE(instance.lvl_override(0)->lvl());
    ASSERT_TRUE(instance.lvl_override(1));
    EXPECT_EQ(instance.lvl_override(1)->lvl()->number_format(), ST_NumberFormat::Bullet);
    EXPECT_FALSE(instance.lvl_override(2));
    EXPECT_FALSE(root_record<Num>(read("<w:num/>")).abstract_num_id());
    EXPECT_EQ(root_record<Num>(read("<w:num><w:abstractNumId w:val=\"-1\"/></w:num>")).abstract_num_id(), 0u);
}

TEST(Lvl, AttributesAndChildrenRoundTripAsWritten)
{
    ReadWriteCase const cases[] = {
        { "<w:lvl w:ilvl=\"0\"/>", "<w:lvl w:ilvl=\"0\" />" },
        { "<w:lvl/>", "<w:lvl />" },
        { "<w:lvl w:tentative=\"yes\" w:tplc=\"04090019\" w:ilvl=\"+3\" w15:x=\"1\"/>", "<w:lvl w:ilvl=\"+3\" w:tplc=\"04090019\" w:tentative=\"yes\" w15:x=\"1\" />" },
        { "<w:lvl w:tplc=\"0409001b\"/>", "<w:lvl w:tplc=\"0409001b\" />" },
        // Children come in schema order (an unknown one, with its content, behind the child
        // before it), without a diagnostic.
        { "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"lowerLetter\"/><w:start w:val=\"1\"/><x:y><w:start w:val=\"9\"/></x:y><w:lvlText w:val=\"%2.\"/>"
          "<w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"1440\" w:hanging=\"360\"/></w:pPr><w:rPr><w:b/></w:rPr></w:lvl>",
            "<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\" /><x:y><w:start w:val=\"9\" /></x:y><w:numFmt w:val=\"lowerLetter\" /><w:lvlText w:val=\"%2.\" />"
            "<w:lvlJc w:val=\"left\" /><w:pPr><w:ind w:left=\"1440\" w:hanging=\"360\" /></w:pPr><w:rPr><w:b /></w:rPr></w:lvl>" },
        { "<w:lvl w:ilvl=\"2\"><w:start w:val=\"1\"/>", "<w:lvl w:ilvl=\"2\"><w:start w:val=\"1\" /></w:lvl>",
            { "expected to see a closing tag for: w:lvl" } },
        { "<w:lvlOverride w:ilvl=\"0\"/>", "<w:lvlOverride w:ilvl=\"0\" />" },
        { "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"-3\"/><w:lvl w:ilvl=\"0\"/><w:lvl w:ilvl=\"5\"/></w:lvlOverride>",
            "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"-3\" /><w:lvl w:ilvl=\"0\" /><w:lvl w:ilvl=\"5\" /></w:lvlOverride>" },
    };
    for (auto const& test : cases)
        expect_read_write(test);
}

TEST(Lvl, TypedAccess)
{
    struct Case {
        char const* input;
        uint64_t level;
        std::optional<int64_t> start;
        std::optional<ST_NumberFormat> format;
        std::optional<std::string_view> text;
        bool legal;
        ST_LevelSuffix suffix;
        ST_Jc justification;
    };
    Case const cases[] = {
        { "<w:lvl/>", 0, std::nullopt, std::nullopt, std::nullopt, false, ST_LevelSuffix::Tab, ST_Jc::Left },
        { "<w:lvl w:ilvl=\"-1\"><w:start/><w:numFmt/><w:lvlText/><w:isLgl/><w:suff w:val=\"Space\"/><w:lvlJc w:val=\"middle\"/></w:lvl>", 0, 0,
            ST_NumberFormat::Decimal, std::nullopt, true, ST_LevelSuffix::Tab, ST_Jc::Left },
        { "<w:lvl w:ilvl=\"8\"><w:start w:val=\"-4\"/><w:numFmt w:val=\"koreanLegal\"/><w:lvlText w:val=\"%1.%2&amp;\"/><w:isLgl w:val=\"0\"/>"
          "<w:suff w:val=\"nothing\"/><w:lvlJc w:val=\"distribute\"/></w:lvl>",
            8, -4, ST_NumberFormat::KoreanLegal, "%1.%2&amp;", false, ST_LevelSuffix::Nothing, ST_Jc::Distribute },
        { "<w:lvl w:ilvl=\"01\"><w:start w:val=\"1.5\"/><w:numFmt w:val=\"Decimal\"/><w:lvlText w:val=\"\"/><w:isLgl w:val=\"TRUE\"/>"
          "<w:suff w:val=\"space\"/><w:lvlJc w:val=\"thaiDistribute\"/></w:lvl>",
            1, 0, ST_NumberFormat::Decimal, "", true, ST_LevelSuffix::Space, ST_Jc::ThaiDistribute },
    };
    for (auto const& test : cases) {
        auto result = read(test.input);
        auto const& level = root_record<Lvl>(result);
        EXPECT_EQ(level.level(), test.level) << test.input;
        EXPECT_EQ(level.start(), test.start) << test.input;
        EXPECT_EQ(level.number_format(), test.format) << test.input;
        EXPECT_EQ(level.level_text(), test.text) << test.input;
        EXPECT_EQ(level.is_legal(), test.legal) << test.input;
        EXPECT_EQ(level.suffix(), test.suffix) << test.input;
        EXPECT_EQ(level.justification(), test.justification) << test.input;
    }

    auto result = read("<w:lvl><w:lvlRestart/><w:pStyle w:val=\"Heading1\"/><w:numFmt w:val=\"bullet\"/><w:numFmt w:val=\"none\"/><w:pPr/><w:rPr/></w:lvl>");
    auto const& level = root_record<Lvl>(result);
    EXPECT_EQ(level.restart(), 0);
    EXPECT_EQ(level.p_style(), "Heading1");
    EXPECT_EQ(level.number_format(), ST_NumberFormat::None);
    EXPECT_TRUE(level.p_pr());
    EXPECT_TRUE(level.r_pr());
    EXPECT_FALSE(root_record<Lvl>(read("<w:lvl/>")).p_style());
}

TEST(NumPr, ReferenceValues)
{
    struct Case {
        char const* input;
        char const* output;
        std::optional<int64_t> ilvl;
        std::optional<uint64_t> num_id;
    };
    Case const cases[] = {
        { "<w:numPr/>", "<w:numPr />", std::nullopt, std::nullopt },
        { "<w:numPr a=\"1\"></w:numPr>", "<w:numPr a=\"1\" />", std::nullopt, std::nullopt },
        { "<w:numPr><w:numId w:val=\"3\"/><w:ilvl w:val=\"1\"/></w:numPr>", "<w:numPr><w:ilvl w:val=\"1\" /><w:numId w:val=\"3\" /></w:numPr>", 1, 3 },
        { "<w:numPr><w:ilvl/><w:numId w:val=\"3\"/></w:numPr>", "<w:numPr><w:ilvl /><w:numId w:val=\"3\" /></w:numPr>", 0, 3 },
        { "<w:numPr><w:ilvl w:val=\"-1\"/><w:numId w:val=\"-1\"/></w:numPr>", "<w:numPr><w:ilvl w:val=\"-1\" /><w:numId w:val=\"-1\" /></w:numPr>", -1, 0 },
        { "<w:numPr><w:ilvl w:val=\"+2\"/><w:numId w:val=\"+5\"/></w:numPr>", "<w:numPr><w:ilvl w:val=\"+2\" /><w:numId w:val=\"+5\" /></w:numPr>", 2, 5 },
        { "<w:numPr><w:ilvl w:val=\"01\"/><w:numId w:val=\"18446744073709551616\"/></w:numPr>",
            "<w:numPr><w:ilvl w:val=\"01\" /><w:numId w:val=\"18446744073709551616\" /></w:numPr>", 1, 0 },
        { "<w:numPr><w:ilvl w:val=\" 1\"/><w:numId w:val=\"18446744073709551615\"/></w:numPr>",
            "<w:numPr><w:ilvl w:val=\" 1\" /><w:numId w:val=\"18446744073709551615\" /></w:numPr>", 0, 18446744073709551615u },
        // Of repeated children the last counts; every child is kept, in schema order.
        { "<w:numPr><w:ilvl w:val=\"1\"/><w:ilvl w:val=\"2\"/><w:numId w:val=\"0\"/><w:ins w:id=\"1\"/><w:numberingChange w:id=\"2\"/>"
          "<w:abstractNumId w:val=\"4\"/></w:numPr>",
            "<w:numPr><w:ilvl w:val=\"1\" /><w:ilvl w:val=\"2\" /><w:numId w:val=\"0\" /><w:numberingChange w:id=\"2\" />"
            "<w:abstractNumId w:val=\"4\" /><w:ins w:id=\"1\" /></w:numPr>",
            2, 0 },
    };
    for (auto const& test : cases) {
        auto result = read(test.input);
        EXPECT_EQ(result.written(), test.output);
        auto const& reference = root_record<NumPr>(result);
        EXPECT_EQ(reference.ilvl(), test.ilvl) << test.input;
        EXPECT_EQ(reference.num_id(), test.num_id) << test.input;
    }

    NumPr reference = root_record<NumPr>(read("<w:numPr><w:ins w:id=\"1\"/></w:numPr>"));
    reference.set_num_id(7);
    reference.set_ilvl(2);
    reference.set_num_id(8);
    EXPECT_EQ(write_element_to_string(Element::make<NumPr>(reference)), "<w:numPr><w:ilvl w:val=\"2\" /><w:numId w:val=\"8\" /><w:ins w:id=\"1\" /></w:numPr>");
}

TEST(NumFmt, EveryFormatWordReadsAndWritesBack)
{
    char const* const words[] = { "decimal", "upperRoman", "lowerRoman", "upperLetter", "lowerLetter", "ordinal", "cardinalText",
        "ordinalText", "hex", "chicago", "ideographDigital", "japaneseCounting", "aiueo", "iroha", "decimalFullWidth",
        "decimalHalfWidth", "japaneseLegal", "japaneseDigitalTenThousand", "decimalEnclosedCircle", "decimalFullWidth2",
        "aiueoFullWidth", "irohaFullWidth", "decimalZero", "bullet", "ganada", "chosung", "decimalEnclosedFullstop",
        "decimalEnclosedParen", "decimalEnclosedCircleChinese", "ideographEnclosedCircle", "ideographTraditional",
        "ideographZodiac", "ideographZodiacTraditional", "taiwaneseCounting", "ideographLegalTraditional",
        "taiwaneseCountingThousand", "taiwaneseDigital", "chineseCounting", "chineseLegalSimplified",
        "chineseCountingThousand", "koreanDigital", "koreanCounting", "koreanLegal", "koreanDigital2", "vietnameseCounting",
        "russianLower", "russianUpper", "none", "numberInDash", "hebrew1", "hebrew2", "arabicAlpha", "arabicAbjad",
        "hindiVowels", "hindiConsonants", "hindiNumbers", "hindiCounting", "thaiLetters", "thaiNumbers", "thaiCounting",
        "bahtText", "dollarText", "custom" };
    ASSERT_EQ(std::size(words), 63u);
    for (size_t code = 0; code < std::size(words); ++code) {
        std::string xml = "<w:numFmt w:val=\"";
        xml.append(words[code]).append("\" />");
        auto result = read(xml);
        EXPECT_EQ(result.written(), xml);
        EXPECT_EQ(static_cast<size_t>(root_record<NumFmt>(result).number_format()), code) << words[code];
    }
}

TEST(NumFmt, OtherTextsAreDecimalAndWrittenBackAsRead)
{
    ReadWriteCase const cases[] = {
        { "<w:numFmt/>", "<w:numFmt />" },
        { "<w:numFmt w:val=\"Decimal\"/>", "<w:numFmt w:val=\"Decimal\" />" },
        { "<w:numFmt w:val=\" bullet\"/>", "<w:numFmt w:val=\" bullet\" />" },
        { "<w:numFmt w:val=\"japaneseZivoz\"/>", "<w:numFmt w:val=\"japaneseZivoz\" />" },
        { "<w:numFmt w:format=\"&#x30;&amp;\" w:val=\"custom\" w14:x=\"1\"/>", "<w:numFmt w:val=\"custom\" w:format=\"&#x30;&amp;\" w14:x=\"1\" />" },
        { "<w:numFmt w:val=\"custom\" w:format=\"\"/>", "<w:numFmt w:val=\"custom\" w:format=\"\" />" },
    };
    for (auto const& test : cases) {
        expect_read_write(test);
        auto result = read(test.input);
        auto const& format = root_record<NumFmt>(result);
        bool custom = std::string_view(test.input).find("custom") != std::string_view::npos;
        EXPECT_EQ(format.number_format(), custom ? ST_NumberFormat::Custom : ST_NumberFormat::Decimal) << test.input;
    }
}

TEST(LevelValues, RoundTripAsWritten)
{
    ReadWriteCase const cases[] = {
        // w:start is the level's start value inside w:lvl only.
        { "<w:lvl><w:start/><w:start a=\"1\" w:val=\"+7\" b=\"2\"/></w:lvl>", "<w:lvl><w:start /><w:start w:val=\"+7\" a=\"1\" b=\"2\" /></w:lvl>" },
        { "<w:x><w:start a=\"1\" w:val=\"+7\"/></w:x>", "<w:x><w:start a=\"1\" w:val=\"+7\" /></w:x>" },
        { "<w:startOverride w:val=\"x\" q=\"1\"/>", "<w:startOverride w:val=\"x\" q=\"1\" />" },
        { "<w:isLgl w:val=\"0\"/>", "<w:isLgl w:val=\"0\" />" },
        { "<w:lvlText/>", "<w:lvlText />" },
        { "<w:lvlText w:null=\"maybe\" w:val=\"\"/>", "<w:lvlText w:val=\"\" w:null=\"maybe\" />" },
        { "<w:suff w:val=\"Space\"/>", "<w:suff w:val=\"Space\" />" },
        { "<w:lvlPicBulletId w:val=\"3\"/>", "<w:lvlPicBulletId w:val=\"3\" />" },
        { "<w:legacy/>", "<w:legacy />" },
        { "<w:legacy w:legacyIndent=\"-2147483648\" w:legacySpace=\"-5\" w:legacy=\"1\"/>",
            "<w:legacy w:legacy=\"1\" w:legacySpace=\"-5\" w:legacyIndent=\"-2147483648\" />" },
        { "<w:lvlJc w:val=\"middle\"/>", "<w:lvlJc w:val=\"middle\" />" },
        { "<w:numStyleLink/>", "<w:numStyleLink />" },
        { "<w:suff w:val=\"tab\"></w:x>", "<w:suff w:val=\"tab\" />", { "unexpected end tag: w:x, expected: w:suff", "expected to see a closing tag for: w:suff" } },
    };
    for (auto const& test : cases)
        expect_read_write(test);

    EXPECT_TRUE(read("<w:lvl><w:start/></w:lvl>").root->as<Lvl>()->children[0].is(Kind::Start));
    EXPECT_TRUE(read("<w:x><w:start/></w:x>").root->generic()->children[0].is(Kind::GenericElement));

    auto legacy = read("<w:legacy w:legacyIndent=\"-2147483648\" w:legacySpace=\"-5\" w:legacy=\"1\"/>");
    auto const& record = root_record<Legacy>(legacy);
    EXPECT_EQ(record.legacy.value(), OnOff(OnOff::State::One));
    EXPECT_FALSE(record.legacy_space.understood());
    EXPECT_EQ(record.legacy_indent.value(), INT32_MIN);
}
