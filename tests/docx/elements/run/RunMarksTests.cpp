#include "RoundTripCase.h"

#include "docx/core/GenericElement.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/run/RunMarks.h"

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(Br, WritesTypeThenTheOtherAttributes)
{
    expect_round_trips({
        { "<w:br/>", "<w:br />" },
        { "<w:br w:type=\"page\"/>", "<w:br w:type=\"page\" />" },
        { "<w:br w:clear=\"all\" w:type=\"textWrapping\" x:a=\"1\"/>", "<w:br w:type=\"textWrapping\" w:clear=\"all\" x:a=\"1\" />" },
        { "<w:br w:type=\"Page\"/>", "<w:br w:type=\"Page\" />" },
        { "<w:br type=\"page\"/>", "<w:br type=\"page\" />" },
        { "<w:br w:type=\"column\"></w:br>", "<w:br w:type=\"column\" />" },
        { "<w:br><w:sym></w:sym></w:br>", "<w:br />" },
    });
}

TEST(Br, TellsItsKind)
{
    struct Case {
        char const* xml;
        ST_BrType kind;
    };
    Case const cases[] = {
        { "<w:br/>", ST_BrType::TextWrapping }, { "<w:br w:type=\"page\"/>", ST_BrType::Page }, { "<w:br w:type=\"column\"/>", ST_BrType::Column },
        { "<w:br w:type=\"Page\"/>", ST_BrType::TextWrapping }, { "<w:br type=\"page\"/>", ST_BrType::TextWrapping },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        EXPECT_EQ(root_as<Br>(result)->kind(), c.kind) << c.xml;
    }
    EXPECT_EQ(write_element_to_string(Element::make<Br>(Br::page())), "<w:br w:type=\"page\" />");
}

TEST(Sym, WritesFontThenChar)
{
    expect_round_trips({
        { "<w:sym w:char=\"F0B7\" w:font=\"Symbol\"/>", "<w:sym w:font=\"Symbol\" w:char=\"F0B7\" />" },
        { "<w:sym w:font=\"Wingdings\" w:char=\"f0e8\"/>", "<w:sym w:font=\"Wingdings\" w:char=\"f0e8\" />" },
        { "<w:sym/>", "<w:sym />" },
        { "<w:sym w:char=\"12345\" x:y=\"1\"/>", "<w:sym w:char=\"12345\" x:y=\"1\" />" },
    });
    struct Case {
        char const* xml;
        uint16_t code;
    };
    Case const cases[] = {
        { "<w:sym w:char=\"F0B7\"/>", 0xF0B7 }, { "<w:sym w:char=\"f0e8\"/>", 0xF0E8 }, { "<w:sym w:char=\"+0B7\"/>", 0x0B7 },
        { "<w:sym w:char=\"0B7\"/>", 0 }, { "<w:sym w:char=\"F0G7\"/>", 0 }, { "<w:sym w:char=\"-0B7\"/>", 0 }, { "<w:sym/>", 0 },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        EXPECT_EQ(root_as<Sym>(result)->code(), c.code) << c.xml;
    }
}

TEST(ProofErrAndLastRenderedPageBreak, KeepWhatTheyHold)
{
    expect_round_trips({
        { "<w:proofErr w:type=\"gramEnd\"/>", "<w:proofErr w:type=\"gramEnd\" />" },
        { "<w:proofErr w:type=\"SpellStart\"/>", "<w:proofErr w:type=\"SpellStart\" />" },
        { "<w:proofErr/>", "<w:proofErr />" },
        { "<w:proofErr w:type=\"spellEnd\" x:a=\"1\"/>", "<w:proofErr w:type=\"spellEnd\" x:a=\"1\" />" },
        { "<w:proofErr w:type=\"spellStart\">", "<w:proofErr w:type=\"spellStart\" />", { "expected to see a closing tag for: w:proofErr" } },
        { "<w:lastRenderedPageBreak/>", "<w:lastRenderedPageBreak />" },
        { "<w:lastRenderedPageBreak x:a=\"1\">text</w:lastRenderedPageBreak>", "<w:lastRenderedPageBreak x:a=\"1\" />" },
    });
    auto result = read("<w:proofErr w:type=\"gramStart\"/>");
    EXPECT_EQ(root_as<ProofErr>(result)->type.value(), ST_ProofErr::GramStart);
}

TEST(RunEffects, KeepEveryAttributeAndChild)
{
    expect_round_trips({
        { "<w:position w:val=\"-4\"/>", "<w:position w:val=\"-4\" />" },
        { "<w:fitText w:val=\"600\" w:id=\"1\"></w:fitText>", "<w:fitText w:val=\"600\" w:id=\"1\" />" },
        { "<w:effect>\n  <x:a/>\n  <!-- c --><![CDATA[x]]></w:effect>", "<w:effect><x:a /><![CDATA[x]]></w:effect>" },
        { "<w:imprint/>", "<w:imprint />" },
        { "<w:outline xmlns:x=\"urn:x\" w:val=\"a&amp;b\"><w:rPr><w:b/></w:rPr></w:outline>", "<w:outline xmlns:x=\"urn:x\" w:val=\"a&amp;b\"><w:rPr><w:b /></w:rPr></w:outline>" },
        { "<w:shadow><w:shadow/></w:shadow>", "<w:shadow><w:shadow /></w:shadow>" },
        { "<w:position><w:top w:w=\"1\"/></w:position>", "<w:position><w:top w:w=\"1\" /></w:position>" },
        { "<w:effect><x:a/><x:b/>", "<w:effect><x:a /><x:b /></w:effect>", { "expected to see a closing tag for: w:effect" } },
    });
    auto result = read("<w:position><w:top/><w:position/></w:position>");
    auto const* position = root_as<Position>(result);
    ASSERT_TRUE(position);
    ASSERT_EQ(position->children.size(), 2u);
    // A shared name outside the containers that own it is read as a generic element.
    EXPECT_EQ(position->children[0].kind(), Kind::GenericElement);
    EXPECT_EQ(position->children[1].kind(), Kind::Position);
}
