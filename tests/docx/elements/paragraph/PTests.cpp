#include "docx/elements/run/RoundTripCase.h"

#include "docx/core/ShapeRecords.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/R.h"

#include <optional>
#include <string>

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(P, ReadsAndWritesBack)
{
    expect_round_trips({
        // Never an empty element.
        { "<w:p/>", "<w:p></w:p>" },
        { "<w:p></w:p>", "<w:p></w:p>" },
        { "<w:p w:rsidR=\"00A1\" w:rsidRDefault=\"00B2\"/>", "<w:p w:rsidR=\"00A1\" w:rsidRDefault=\"00B2\"></w:p>" },
        // The two ids first, then the other attributes in their order; ids kept as written.
        { "<w:p w:rsidR=\"1\" w14:textId=\"77777777\" w14:paraId=\"1a2b3c4d\" xmlns:x=\"urn:x\"/>",
            "<w:p w14:paraId=\"1a2b3c4d\" w14:textId=\"77777777\" w:rsidR=\"1\" xmlns:x=\"urn:x\"></w:p>" },
        // An id that is no eight-digit number is written back as read, not as zeros.
        { "<w:p w14:paraId=\"abc\" w14:textId=\"0000000G\"/>", "<w:p w14:paraId=\"abc\" w14:textId=\"0000000G\"></w:p>" },
        // The properties come first wherever they stood; a second w:pPr is written back as it
        // was read, after the first.
        { "<w:p><w:r/><w:pPr><w:jc w:val=\"right\"/></w:pPr></w:p>", "<w:p><w:pPr><w:jc w:val=\"right\" /></w:pPr><w:r></w:r></w:p>" },
        { "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:pPr><w:jc w:val=\"right\"/></w:pPr></w:p>",
            "<w:p><w:pPr><w:jc w:val=\"center\" /></w:pPr><w:pPr><w:jc w:val=\"right\" /></w:pPr></w:p>" },
        { "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r/><w:pPr><w:rPr><w:rFonts w:ascii=\"Q\"/></w:rPr></w:pPr></w:p>",
            "<w:p><w:pPr><w:jc w:val=\"center\" /></w:pPr><w:pPr><w:rPr><w:rFonts w:ascii=\"Q\" /></w:rPr></w:pPr><w:r></w:r></w:p>" },
        // Text directly inside is kept in its place; comments and processing instructions are dropped.
        { "<w:p>stray<!-- note --><?pi x?><w:r/> </w:p>", "<w:p>stray<w:r></w:r></w:p>" },
        // Unknown children keep their place among the children.
        { "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"a\"/><x:ext a=\"1\"><w:r/></x:ext><w:r/></w:p>",
            "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"a\" /><x:ext a=\"1\"><w:r></w:r></x:ext><w:r></w:r></w:p>" },
        // References stay as written; a double quote in a value taken from apostrophes is escaped.
        { "<w:p a=\"x&amp;y\" b='say \"hi\"'/>", "<w:p a=\"x&amp;y\" b=\"say &quot;hi&quot;\"></w:p>" },
        // A nested paragraph is a child paragraph.
        { "<w:p><w:p><w:r/></w:p></w:p>", "<w:p><w:p><w:r></w:r></w:p></w:p>" },
        // A frame property directly in the paragraph stays a child in its place.
        { "<w:p><w:r/><w:framePr w:w=\"1\"/></w:p>", "<w:p><w:r></w:r><w:framePr w:w=\"1\" /></w:p>" },
    });
}

TEST(P, MixedTextInsideItsContainersIsKeptInPlace)
{
    // Text directly inside a container of runs is no document text, but a file's own content:
    // kept where it stands, in every family.
    expect_round_trips({
        { "<w:p><w:customXml w:element=\"x\">Hello<w:r><w:t>g</w:t></w:r> world</w:customXml></w:p>",
            "<w:p><w:customXml w:element=\"x\">Hello<w:r><w:t>g</w:t></w:r> world</w:customXml></w:p>" },
        { "<w:p><w:customXml w:element=\"x\"><w:customXmlPr><w:attr w:name=\"a\" w:val=\"b\"/></w:customXmlPr>Hello<w:r/>tail</w:customXml></w:p>",
            "<w:p><w:customXml w:element=\"x\"><w:customXmlPr><w:attr w:name=\"a\" w:val=\"b\" /></w:customXmlPr>Hello<w:r></w:r>tail</w:customXml></w:p>" },
        { "<w:p><w:hyperlink w:anchor=\"a\">link<w:r/></w:hyperlink><w:fldSimple w:instr=\"PAGE\">field<w:r/></w:fldSimple></w:p>",
            "<w:p><w:hyperlink w:anchor=\"a\">link<w:r></w:r></w:hyperlink><w:fldSimple w:instr=\"PAGE\">field<w:r></w:r></w:fldSimple></w:p>" },
        { "<w:p><w:sdt><w:sdtContent>sdt<w:r/></w:sdtContent></w:sdt><w:ins w:id=\"1\">inserted<w:r/></w:ins></w:p>",
            "<w:p><w:sdt><w:sdtContent>sdt<w:r></w:r></w:sdtContent></w:sdt><w:ins w:id=\"1\">inserted<w:r></w:r></w:ins></w:p>" },
        { "<w:p><w:r><w:rPr>text<w:b/></w:rPr></w:r><w:pPr>mark<w:jc w:val=\"left\"/></w:pPr></w:p>",
            "<w:p><w:pPr>mark<w:jc w:val=\"left\" /></w:pPr><w:r><w:rPr>text<w:b /></w:rPr></w:r></w:p>" },
    });
}

TEST(P, NotesStructuralProblems)
{
    expect_round_trips({
        { "<x:body><w:p><w:r>", "<x:body><w:p><w:r></w:r></w:p></x:body>",
            { "expected to see a closing tag for: w:r", "expected to see a closing tag for: w:p", "expected to see a closing tag for: x:body" } },
        { "<w:p><w:pPr><w:jc w:val=\"left\"/>", "<w:p><w:pPr><w:jc w:val=\"left\" /></w:pPr></w:p>",
            { "expected to see a closing tag for: w:pPr", "expected to see a closing tag for: w:p" } },
    });
}

TEST(P, TypedFields)
{
    auto result = read("<w:p w14:paraId=\"1a2B3c4D\" w14:textId=\"bad\" w:rsidR=\"00C1\"><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr>"
                       "<w:r><w:t>a</w:t></w:r><w:r/></w:p>");
    auto const* p = root_as<P>(result);
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->para_id().present() && p->text_id().present());
    EXPECT_EQ(p->para_id().value(), 0x1A2B3C4Du);
    EXPECT_EQ(p->para_id().text(), "1a2B3c4D");
    ASSERT_TRUE(p->text_id().present());
    EXPECT_FALSE(p->text_id().value());
    EXPECT_EQ(p->attributes.text(), " w:rsidR=\"00C1\"");
    ASSERT_TRUE(p->ppr());
    ASSERT_TRUE(p->ppr()->p_style());
    EXPECT_EQ(p->ppr()->p_style()->val.text(), "Heading1");
    // The properties are no child.
    ASSERT_EQ(p->children.size(), 2u);
    EXPECT_TRUE(p->children[0].is(Kind::R));
    EXPECT_EQ(result.root->children()->size(), 2u);
}

// The two ids are held in one word when both read back from their own form, else as read:
// whichever way, they read, write and copy as read, and go together.
TEST(P, IdsReadWriteAndCopyAsReadHoweverTheyAreHeld)
{
    struct Case {
        char const* xml;
        char const* written;
        std::optional<uint32_t> para_id;
        std::optional<uint32_t> text_id;
    };
    Case const cases[] = {
        { "<w:p w14:paraId=\"1A2B3C4D\" w14:textId=\"77777777\" w:rsidR=\"00C1\"/>", "<w:p w14:paraId=\"1A2B3C4D\" w14:textId=\"77777777\" w:rsidR=\"00C1\"></w:p>", 0x1A2B3C4Du,
            0x77777777u },
        { "<w:p w14:paraId=\"00000000\" w14:textId=\"FFFFFFFF\"/>", "<w:p w14:paraId=\"00000000\" w14:textId=\"FFFFFFFF\"></w:p>", 0u, 0xFFFFFFFFu },
        // A first id past 2^31, one id alone, an id in another spelling.
        { "<w:p w14:paraId=\"80000000\" w14:textId=\"00000001\"/>", "<w:p w14:paraId=\"80000000\" w14:textId=\"00000001\"></w:p>", 0x80000000u, 1u },
        { "<w:p w14:paraId=\"FFFFFFFF\" w14:textId=\"00000000\"/>", "<w:p w14:paraId=\"FFFFFFFF\" w14:textId=\"00000000\"></w:p>", 0xFFFFFFFFu, 0u },
        { "<w:p w14:textId=\"0000ABCD\"/>", "<w:p w14:textId=\"0000ABCD\"></w:p>", std::nullopt, 0xABCDu },
        { "<w:p w14:paraId=\"0000ABCD\"/>", "<w:p w14:paraId=\"0000ABCD\"></w:p>", 0xABCDu, std::nullopt },
        { "<w:p w14:paraId=\"1a2b3c4d\" w14:textId=\"00000002\"/>", "<w:p w14:paraId=\"1a2b3c4d\" w14:textId=\"00000002\"></w:p>", 0x1A2B3C4Du, 2u },
        // The ids go first, the other attributes after them in their order.
        { "<w:p w:rsidR=\"00C1\" w14:textId=\"00000005\" w:rsidP=\"00C2\" w14:paraId=\"00000003\"/>", "<w:p w14:paraId=\"00000003\" w14:textId=\"00000005\" w:rsidR=\"00C1\" w:rsidP=\"00C2\"></w:p>", 3u, 5u },
        { "<w:p/>", "<w:p></w:p>", std::nullopt, std::nullopt },
    };
    auto value = [](Typed<LongHex> const& id) { return id.value() ? std::optional<uint32_t>(id.value()->value) : std::nullopt; };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.xml);
        auto result = read(c.xml);
        auto const* p = root_as<P>(result);
        ASSERT_TRUE(p);
        EXPECT_EQ(result.written(), c.written);
        EXPECT_EQ(value(p->para_id()), c.para_id);
        EXPECT_EQ(value(p->text_id()), c.text_id);
        EXPECT_EQ(p->para_id().present(), c.para_id.has_value());
        EXPECT_EQ(p->text_id().present(), c.text_id.has_value());

        Element copy = result.root->clone();
        EXPECT_EQ(write_element_to_string(copy), c.written);
        P shell = p->copy_without_content();
        P moved = std::move(shell);
        EXPECT_EQ(value(moved.para_id()), c.para_id);
        EXPECT_EQ(value(moved.text_id()), c.text_id);
        EXPECT_FALSE(shell.para_id().present() || shell.text_id().present());

        copy.as<P>()->clear_ids();
        EXPECT_FALSE(copy.as<P>()->para_id().present() || copy.as<P>()->text_id().present());
        EXPECT_EQ(write_element_to_string(copy).find("w14:textId"), std::string::npos);
        // The original keeps its ids.
        EXPECT_EQ(write_element_to_string(*result.root), c.written);
    }
}

TEST(P, BlockIdsAreDrawnInOrderAndFreshForCopies)
{
    auto result = read("<x:body><w:p><w:p/></w:p><w:p/></x:body>");
    ASSERT_TRUE(result.root);
    auto body = *result.root->children();
    auto const* outer = body[0].as<P>();
    ASSERT_TRUE(outer);
    ASSERT_EQ(outer->children.size(), 1u);
    auto const* inner = outer->children[0].as<P>();
    auto const* second = body[1].as<P>();
    ASSERT_TRUE(inner && second);
    EXPECT_LT(outer->block_id, inner->block_id);
    EXPECT_LT(inner->block_id, second->block_id);

    P copy = outer->clone_with_new_id();
    EXPECT_GT(copy.block_id, second->block_id);
    auto const* inner_copy = copy.children[0].as<P>();
    ASSERT_TRUE(inner_copy);
    EXPECT_NE(inner_copy->block_id, inner->block_id);
    // The copy's own id is drawn before those of the blocks inside it.
    EXPECT_LT(copy.block_id, inner_copy->block_id);
    // A copy of the element draws fresh ids too, and writes the same text.
    Element element = body[0].clone();
    auto const* element_copy = element.as<P>();
    ASSERT_TRUE(element_copy);
    EXPECT_NE(element_copy->block_id, outer->block_id);
    EXPECT_EQ(write_element_to_string(element), write_element_to_string(body[0]));
    // Every copy of a block is a new block; only moving keeps the id.
    P same = *outer;
    EXPECT_GT(same.block_id, element_copy->block_id);
    BlockId before_move = same.block_id;
    P moved = std::move(same);
    EXPECT_EQ(moved.block_id, before_move);
}

TEST(P, BuildsProperties)
{
    P p;
    EXPECT_FALSE(p.ppr());
    Jc jc;
    jc.val.set(ST_Jc::Center);
    p.ensure_ppr().set(std::move(jc));
    R run;
    run.add_text(" a & b ");
    p.add_run(std::move(run));
    EXPECT_EQ(write_element_to_string(Element::make<P>(p)),
        "<w:p><w:pPr><w:jc w:val=\"center\" /></w:pPr><w:r><w:t xml:space=\"preserve\"> a &amp; b </w:t></w:r></w:p>");
    p.clear_ppr();
    EXPECT_FALSE(p.ppr());
}
