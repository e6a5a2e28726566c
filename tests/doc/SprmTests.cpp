#include "DocBuilder.h"
#include "doc/DocxRecords.h"
#include "doc/Sprm.h"
#include "docx/core/PartReader.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::doc;
using namespace quarvel::doc::test;

namespace {

std::vector<std::string> const fonts { "Arial", "Symbol" };
std::vector<StyleSlot> const no_styles;
std::vector<std::string> const no_authors;
Revisions const no_revisions;

std::string run_xml(Bytes const& grpprl)
{
    DocxRecords records(fonts, no_styles, no_authors, no_revisions);
    auto result = interpret_grpprl(grpprl, fonts.size());
    return docx::write_element_to_string(docx::Element::make<docx::RPr>(records.run_properties(result.run_properties)));
}

std::string paragraph_xml(Bytes const& grpprl)
{
    DocxRecords records(fonts, no_styles, no_authors, no_revisions);
    auto result = interpret_grpprl(grpprl, fonts.size());
    return docx::write_element_to_string(docx::Element::make<docx::PPr>(records.paragraph_properties(result.paragraph_properties)));
}

}

TEST(Sprm, CharacterModifiers)
{
    struct Case {
        Bytes grpprl;
        char const* rpr;
    };
    Case const cases[] = {
        { {}, "<w:rPr />" },
        { { 0x35 }, "<w:rPr />" },
        { sprms({ { 0x0835, { 0x81 } } }), "<w:rPr><w:b /></w:rPr>" },
        { sprms({ { 0x0835, { 0x80 } } }), "<w:rPr><w:b w:val=\"off\" /></w:rPr>" },
        { sprms({ { 0x0836, { 0x81 } } }), "<w:rPr><w:i w:val=\"on\" /></w:rPr>" },
        { sprms({ { 0x0838, { 1 } }, { 0x0838, { 0 } } }), "<w:rPr><w:outline /></w:rPr>" },
        { sprms({ { 0x085C, { 1 } }, { 0x085C, { 0 } } }), "<w:rPr><w:bCs /></w:rPr>" },
        { sprms({ { 0x4A4F, { 2, 0 } } }), "<w:rPr />" },
        { sprms({ { 0x4A4F, { 1, 0 } } }), "<w:rPr><w:rFonts w:ascii=\"Symbol\" /></w:rPr>" },
        { sprms({ { 0x8840, { 0, 0 } } }), "<w:rPr />" },
        { sprms({ { 0x8840, { 0xEC, 0xFF } } }), "<w:rPr><w:spacing w:val=\"-20\" /></w:rPr>" },
        { sprms({ { 0x2A42, { 0 } }, { 0x2A0C, { 0 } }, { 0x2A3E, { 0 } } }), "<w:rPr />" },
        { sprms({ { 0x2A42, { 6 } }, { 0x2A0C, { 7 } }, { 0x2A3E, { 3 } } }), "<w:rPr><w:color w:val=\"FF0000\" /><w:highlight w:val=\"yellow\" /><w:u w:val=\"double\" /></w:rPr>" },
        { sprms({ { 0x6870, { 0x12, 0xAB, 0x0C, 0xFF } } }), "<w:rPr><w:color w:val=\"12AB0C\" /></w:rPr>" },
        // A four-byte operand with three bytes left ends the walk.
        { Bytes { 0x70, 0x68, 1, 2, 3 }, "<w:rPr />" },
        { sprms({ { 0x2A48, { 1 } }, { 0x4A43, { 24, 0 } }, { 0x484B, { 2, 0 } } }), "<w:rPr><w:kern w:val=\"2\" /><w:sz w:val=\"24\" /><w:vertAlign w:val=\"superscript\" /></w:rPr>" },
        // An unknown modifier is stepped over by its size.
        { sprms({ { 0x6A09 & 0x1FFF, { 9 } }, { 0x0835, { 1 } } }), "<w:rPr><w:b /></w:rPr>" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(run_xml(c.grpprl), c.rpr);
}

TEST(Sprm, ParagraphModifiers)
{
    struct Case {
        Bytes grpprl;
        char const* ppr;
    };
    Case const cases[] = {
        { sprms({ { 0x2403, { 4 } } }), "<w:pPr><w:jc w:val=\"left\" /></w:pPr>" },
        { sprms({ { 0x2461, { 3 } } }), "<w:pPr><w:jc w:val=\"both\" /></w:pPr>" },
        { sprms({ { 0x6412, { 240, 0, 1, 0 } } }), "<w:pPr><w:spacing w:line=\"240\" w:lineRule=\"auto\" /></w:pPr>" },
        { sprms({ { 0x6412, { 0xD4, 0xFE, 0, 0 } } }), "<w:pPr><w:spacing w:line=\"300\" w:lineRule=\"exact\" /></w:pPr>" },
        { sprms({ { 0x6412, { 0x2C, 0x01, 0, 0 } } }), "<w:pPr><w:spacing w:line=\"300\" w:lineRule=\"atLeast\" /></w:pPr>" },
        { sprms({ { 0x8460, { 0xD0, 0x02 } }, { 0x8460, { 0x98, 0xFE } } }), "<w:pPr><w:ind w:hanging=\"360\" /></w:pPr>" },
        { sprms({ { 0x845E, { 0xD0, 0x02 } }, { 0x845D, { 0x68, 0x01 } }, { 0xA413, { 120, 0 } }, { 0xA414, { 60, 0 } } }),
            "<w:pPr><w:spacing w:before=\"120\" w:after=\"60\" /><w:ind w:left=\"720\" w:right=\"360\" /></w:pPr>" },
        // Word 97's indents.
        { sprms({ { 0x840F, { 0xD0, 0x02 } }, { 0x840E, { 0x68, 0x01 } }, { 0x8411, { 0x98, 0xFE } } }), "<w:pPr><w:ind w:left=\"720\" w:right=\"360\" w:hanging=\"360\" /></w:pPr>" },
        { sprms({ { 0x260A, { 2 } }, { 0x460B, { 5, 0 } }, { 0x2407, { 1 } } }), "<w:pPr><w:pageBreakBefore w:val=\"on\" /><w:numPr><w:ilvl w:val=\"2\" /><w:numId w:val=\"5\" /></w:numPr></w:pPr>" },
        // Tab changes: 720 taken away; a centre stop at 4680 and a right one at 9360 with a dot
        // leader set; in position order.
        { sprms({ { 0xC60D, { 10, 1, 0xD0, 0x02, 2, 0x90, 0x24, 0x48, 0x12, 0x0A, 0x01 } } }),
            "<w:pPr><w:tabs><w:tab w:val=\"clear\" w:pos=\"720\" /><w:tab w:val=\"center\" w:pos=\"4680\" /><w:tab w:val=\"right\" w:leader=\"dot\" w:pos=\"9360\" /></w:tabs></w:pPr>" },
        // The older form gives a tolerance after each stop taken away; a stop set again at a
        // position taken away is set; a decimal stop, a bar, a list stop, a negative position.
        { sprms({ { 0xC615, { 18, 1, 0xD0, 0x02, 0x19, 0x00, 4, 0xD0, 0x02, 0x10, 0x0E, 0x20, 0x1C, 0xEC, 0xFF, 0x03, 0x04, 0x06, 0x00 } } }),
            "<w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"-20\" /><w:tab w:val=\"decimal\" w:pos=\"720\" /><w:tab w:val=\"bar\" w:pos=\"3600\" /><w:tab w:val=\"num\" w:pos=\"7200\" /></w:tabs></w:pPr>" },
        // Counts beyond the operand are cut at its end.
        { sprms({ { 0xC60D, { 4, 0, 9, 0xD0, 0x02 } } }), "<w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\" /></w:tabs></w:pPr>" },
        // Border lines: a single bottom line of 3/4 pt, 1 pt from the text, automatic colour; a
        // double red top in the newer form over the older one; a line given as none; a bar.
        { sprms({ { 0x6426, { 6, 1, 0, 1 } }, { 0x6424, { 4, 1, 0, 0 } }, { 0xC64E, { 8, 0xFF, 0, 0, 0, 12, 3, 4, 0 } }, { 0x6425, { 0, 0, 0, 0 } }, { 0x6629, { 8, 1, 6, 0 } } }),
            "<w:pPr><w:pBdr><w:top w:val=\"double\" w:color=\"FF0000\" w:sz=\"12\" w:space=\"4\" /><w:left w:val=\"nil\" /><w:bottom w:val=\"single\" w:color=\"auto\" w:sz=\"6\" w:space=\"1\" />"
            "<w:bar w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"FF0000\" /></w:pBdr></w:pPr>" },
        // A border the older form marks as not given is left out.
        { sprms({ { 0x6427, { 0xFF, 0xFF, 0xFF, 0xFF } } }), "<w:pPr />" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(paragraph_xml(c.grpprl), c.ppr);
}

TEST(Sprm, FlagsRevisionsPicturesAndSymbols)
{
    auto result = interpret_grpprl(sprms({ { 0x0800, { 1 } }, { 0x0801, { 0x81 } }, { 0x4863, { 3, 0 } }, { 0x6864, { 1, 2, 3, 4 } }, { 0x6A03, { 0x10, 0, 0, 0 } },
                                       { 0x2416, { 1 } }, { 0x2417, { 1 } }, { 0x6A09, { 1, 0, 0xB7, 0xF0 } } }),
        fonts.size());
    EXPECT_TRUE(result.revision.deleted);
    EXPECT_TRUE(result.revision.inserted);
    EXPECT_EQ(result.revision.delete_author, 3);
    EXPECT_EQ(result.revision.delete_date, 0x04030201u);
    EXPECT_TRUE(result.has_picture);
    EXPECT_EQ(result.picture_offset, 0x10u);
    EXPECT_TRUE(result.in_table);
    EXPECT_TRUE(result.row_end);
    EXPECT_TRUE(result.symbol.present);
    EXPECT_EQ(result.symbol.font, 1);
    EXPECT_EQ(result.symbol.character, 0xF0B7);

    auto empty = interpret_grpprl(Bytes { 0x35 }, 0);
    EXPECT_FALSE(empty.has_picture || empty.in_table || empty.row_end || empty.revision.deleted || empty.revision.inserted);
}

TEST(Sprm, OperandSizes)
{
    struct Case {
        Bytes rest;
        size_t size;
    };
    Case const cases[] = {
        { { 0x35, 0x08, 1 }, 1 },
        { { 0x43, 0x4A, 1, 2 }, 2 },
        { { 0x70, 0x68 }, 4 },
        { { 0x00, 0xE0 }, 3 },
        { { 0x00, 0xC6, 5 }, 6 },
        // A variable operand whose opcode ends the grpprl is empty.
        { { 0x00, 0xC6 }, 0 },
        // sprmTDefTable: a 16-bit length, 300 bytes after it.
        { { 0x08, 0xD6, 0x2D, 0x01 }, 302 },
        // sprmPChgTabs with 255: one deleted tab (4 bytes), two added (3 each).
        { { 0x15, 0xC6, 255, 1, 0, 0, 0, 0, 2 }, 1 + 5 + 7 },
        { { 0x15, 0xC6, 4 }, 5 },
    };
    for (auto const& c : cases)
        EXPECT_EQ(sprm_operand_size(c.rest), c.size);

    // A table definition of 300 bytes no longer hides the modifiers after it.
    // (Its bytes, misread as modifiers, would set a colour.)
    Bytes grpprl { 0x08, 0xD6, 0x2D, 0x01 };
    for (int i = 0; i < 100; ++i)
        grpprl.insert(grpprl.end(), { 0x42, 0x2A, 0x06 });
    Bytes bold = sprms({ { 0x0835, { 1 } } });
    grpprl.insert(grpprl.end(), bold.begin(), bold.end());
    auto result = interpret_grpprl(grpprl, 0);
    EXPECT_EQ(result.run_properties.bold, Toggle::Bare);
    EXPECT_FALSE(result.run_properties.has_color);
    grpprl[2] = 0x2D;
    grpprl[3] = 0;
    EXPECT_TRUE(interpret_grpprl(grpprl, 0).run_properties.has_color) << "the misreading this guards against";
}
