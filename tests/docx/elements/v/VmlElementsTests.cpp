/*
 * Reads short pieces of VML markup into typed records (Pict, VShape, VTextbox), writes them back
 * and compares the text. Most tests hand tables of input and expected output to shared helpers;
 * the others call read(), take the typed root out of the result and look at its attributes and
 * children. The result owns the tree, so the pointers taken from it hold only while it is in
 * scope, and written() gives the tree as text. No state passes from one test to another.
 */
#include "docx/core/GenericElement.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/mc/AlternateContent.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/settings/ProtectionSetting.h"
#include "docx/elements/v/ContainerCases.h"
#include "docx/elements/wps/Shapes.h"
#include "docx/parts/ContentTypes.h"

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(VmlElements, KeepEveryAttributeAsWritten)
{
    // Input stands first, expected output second. Values are kept, but the form is settled by the
    // writer: an element without children is closed with " />", so <w:pict></w:pict> comes back as
    // <w:pict />.
    expect_round_trips({
        { "<v:shape id=\"_x0000_s1\" style=\"width:10pt;height:5pt\"/>", "<v:shape id=\"_x0000_s1\" style=\"width:10pt;height:5pt\" />" },
        { "<w:pict></w:pict>", "<w:pict />" },
        { "<v:textbox/>", "<v:textbox />" },
        // Namespace declarations and prefixed attributes stay, in their order.
        { "<w:pict xmlns:v=\"urn:schemas-microsoft-com:vml\" w14:anchorId=\"1A2B\" xmlns:o=\"urn:o\"/>",
            "<w:pict xmlns:v=\"urn:schemas-microsoft-com:vml\" w14:anchorId=\"1A2B\" xmlns:o=\"urn:o\" />" },
        // References stay references; single quotes become double quotes.
        { "<v:shape alt=\"a &amp; b &#x41;\" o:spid='_x0000_s1026'/>", "<v:shape alt=\"a &amp; b &#x41;\" o:spid=\"_x0000_s1026\" />" },
        // A double quote inside a single-quoted value is escaped, so the value does not end early.
        { "<v:textbox inset='1pt,\"2pt\"'/>", "<v:textbox inset=\"1pt,&quot;2pt&quot;\" />" },
        { "<v:shape coordorigin=\"-10,-20\" coordsize=\"21600,21600\" o:spt=\"202\" path=\"m,l,21600r21600,l21600,xe\"/>",
            "<v:shape coordorigin=\"-10,-20\" coordsize=\"21600,21600\" o:spt=\"202\" path=\"m,l,21600r21600,l21600,xe\" />" },
    });
    auto result = read("<v:shape id=\"s\" style=\"position:absolute\" o:gfxdata=\"UEsDBB\"/>");
    auto const* shape = root_as<VShape>(result);
    ASSERT_TRUE(shape);
    // Attributes are looked up by the name as written, prefix included. One that is not there
    // gives nullopt, so a caller can tell it from one that is present but empty.
    EXPECT_EQ(shape->attributes.find("style"), "position:absolute");
    EXPECT_EQ(shape->attributes.find("o:gfxdata"), "UEsDBB");
    EXPECT_EQ(shape->attributes.find("type"), std::nullopt);
}

TEST(VmlElements, KeepEveryChildInItsPlace)
{
    // Children without a record of their own, such as v:imagedata or w10:wrap, must come back
    // between the same neighbours as before, with an empty value like o:title="" still present. An
    // empty w:p is written with a start and an end tag, unlike the empty VML elements.
    expect_round_trips({
        { "<v:shape id=\"s\"><v:imagedata r:id=\"rId5\" o:title=\"\"/><o:lock v:ext=\"edit\"/><w10:wrap type=\"square\"/><v:stroke joinstyle=\"miter\"/></v:shape>",
            "<v:shape id=\"s\"><v:imagedata r:id=\"rId5\" o:title=\"\" /><o:lock v:ext=\"edit\" /><w10:wrap type=\"square\" /><v:stroke joinstyle=\"miter\" /></v:shape>" },
        // Text, comments, CDATA and processing instructions between children are not kept.
        { "<v:textbox style=\"mso-fit-shape-to-text:t\">\n  <!-- c --><w:txbxContent><w:p/></w:txbxContent> x <?pi d?><![CDATA[y]]>\n</v:textbox>",
            "<v:textbox style=\"mso-fit-shape-to-text:t\"><w:txbxContent><w:p></w:p></w:txbxContent> x <![CDATA[y]]></v:textbox>" },
        { "<w:pict><v:shapetype id=\"_x0000_t75\" o:spt=\"75\"><v:path o:extrusionok=\"f\"/><v:formulas><v:f eqn=\"if lineDrawn pixelLineWidth 0\"/></v:formulas></v:shapetype>"
          "<v:shape id=\"p\" type=\"#_x0000_t75\"><v:imagedata r:id=\"rId8\"/></v:shape></w:pict>",
            "<w:pict><v:shapetype id=\"_x0000_t75\" o:spt=\"75\"><v:path o:extrusionok=\"f\" /><v:formulas><v:f eqn=\"if lineDrawn pixelLineWidth 0\" /></v:formulas></v:shapetype>"
            "<v:shape id=\"p\" type=\"#_x0000_t75\"><v:imagedata r:id=\"rId8\" /></v:shape></w:pict>" },
        // Unknown content keeps its own text.
        { "<w:pict><o:OLEObject Type=\"Embed\"><o:FieldCodes>\\s</o:FieldCodes></o:OLEObject></w:pict>",
            "<w:pict><o:OLEObject Type=\"Embed\"><o:FieldCodes>\\s</o:FieldCodes></o:OLEObject></w:pict>" },
    });
}

TEST(VmlElements, ReadTheirChildrenThroughTheChildDispatch)
{
    // The expected kinds stand in child order, one for each child. Names are matched with their
    // prefix and in exact case, so x:pict, W:PICT and v:Shape fall back to GenericElement. The
    // parent does not limit what it takes: w:b in a text box and the unprefixed Override in a
    // shape still become typed records, while w:Override does not.
    expect_child_kinds({
             { "<w:pict><v:shape/><w:pict/><v:imagedata/><x:pict/><W:PICT/><v:Shape/><v:textbox/></w:pict>",
                 { Kind::VShape, Kind::Pict, Kind::GenericElement, Kind::GenericElement, Kind::GenericElement, Kind::GenericElement, Kind::VTextbox } },
             { "<v:textbox><w:txbxContent/><w:b/><w:p/></v:textbox>", { Kind::TxbxContent, Kind::B, Kind::P } },
             { "<v:shape><v:shape/><w:lastRenderedPageBreak/><Override PartName=\"/a\"/><w:Override/></v:shape>",
                 { Kind::VShape, Kind::LastRenderedPageBreak, Kind::Override, Kind::GenericElement } },
             { "<w:pict><mc:AlternateContent/><w:documentProtection w:edit=\"readOnly\"/></w:pict>", { Kind::McAlternateContent, Kind::DocumentProtection } },
    });
}

TEST(VmlElements, ATextBoxInAShapeInAPictureKeepsItsContent)
{
    char const* xml = "<w:pict><v:shape id=\"t\"><v:textbox inset=\"0,0,0,0\"><w:txbxContent><w:p><w:r><w:t>In the box</w:t></w:r></w:p>"
                      "</w:txbxContent></v:textbox></v:shape></w:pict>";
    auto result = read(xml);
    auto const* pict = root_as<Pict>(result);
    ASSERT_TRUE(pict);
    // The size is asserted before the index is used, since going on with an empty list would read
    // past its end. The same holds for the null checks after as<>().
    ASSERT_EQ(pict->children.size(), 1u);
    auto const* shape = pict->children[0].as<VShape>();
    ASSERT_TRUE(shape);
    ASSERT_EQ(shape->children.size(), 1u);
    auto const* textbox = shape->children[0].as<VTextbox>();
    ASSERT_TRUE(textbox);
    ASSERT_EQ(kinds_of(textbox->children), std::vector<Kind> { Kind::TxbxContent });
    // children() is asked of the Element without naming its type, and its answer can be empty, so
    // it is tested before it is dereferenced.
    auto content = textbox->children[0].children();
    ASSERT_TRUE(content);
    ASSERT_EQ(kinds_of(*content), std::vector<Kind> { Kind::P });
    // The input is already in the writer's form, so the expected text is the input itself.
    EXPECT_EQ(result.written(), "<w:pict><v:shape id=\"t\"><v:textbox inset=\"0,0,0,0\"><w:txbxContent><w:p><w:r><w:t>In the box</w:t></w:r></w:p>"
                                "</w:txbxContent></v:textbox></v:shape></w:pict>");
}

TEST(VmlElements, NoteStructuralProblemsAndKeepWhatWasRead)
{
    // The third entry lists the expected messages in order. Input that ends early closes the
    // innermost open element first: with v:shape open inside w:pict, v:shape is reported and then
    // w:pict. The elements read so far stay in the tree and get their end tags when written.
    expect_round_trips({
        { "<w:pict><v:shape id=\"a\"><v:fill/>", "<w:pict><v:shape id=\"a\"><v:fill /></v:shape></w:pict>",
            { "expected to see a closing tag for: v:shape", "expected to see a closing tag for: w:pict" } },
        { "<v:textbox><w:txbxContent/>", "<v:textbox><w:txbxContent /></v:textbox>", { "expected to see a closing tag for: v:textbox" } },
    });
}

TEST(VmlElements, CopiesAreDeep)
{
    auto result = read("<w:pict w14:anchorId=\"7\"><v:shape id=\"a\"><v:textbox><w:txbxContent><w:p/></w:txbxContent></v:textbox></v:shape></w:pict>");
    ASSERT_TRUE(result.root);
    Element copy = result.root->clone();
    // The text is taken before the copy is edited, so that the last check compares the source with
    // its state before the edits.
    std::string const original = result.written();
    EXPECT_EQ(write_element_to_string(copy), original);
    auto* pict = copy.as<Pict>();
    ASSERT_TRUE(pict);
    pict->attributes.set("w14:anchorId", "8");
    // The edit reaches two levels down. If the clone shared its child lists with the source,
    // clearing the shape here would also empty the shape in the source.
    pict->children[0].as<VShape>()->children.clear();
    EXPECT_EQ(write_element_to_string(copy), "<w:pict w14:anchorId=\"8\"><v:shape id=\"a\" /></w:pict>");
    EXPECT_EQ(result.written(), original);
}

// A parent has to pass on the failure of a child, or it would go on to its next child or its end
// tag. The input nests five levels deep and has a second shape after the first, so output is still
// due at several depths when the sink fails.
TEST(VmlElements, AFailingSinkEndsTheWriting)
{
    // Failing inside the text box, inside the second shape and before the last end tag.
    expect_failing_sink_ends_writing(
        "<w:pict><v:shape id=\"a\"><v:textbox><w:txbxContent><w:p/></w:txbxContent></v:textbox></v:shape><v:shape id=\"b\"/></w:pict>", { 60, 8, 1 });
}
