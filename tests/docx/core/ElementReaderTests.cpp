/*
 * Small XML documents go through the element reader, and the resulting tree, its diagnostics and
 * the text written from it are compared with what is expected. The read helper returns all three
 * together, with an empty root when the input holds no element. Unknown elements must survive as
 * generic ones, known names must get the kind their parent calls for, and damaged input must still
 * give a tree along with its messages. A few cases call the reader's own methods directly to reach
 * a single step.
 */
#include "ReadHelpers.h"

#include "docx/core/ChildOrder.h"
#include "docx/core/ElementReader.h"
#include "docx/core/GenericElement.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/numbering/Lvl.h"
#include "docx/elements/paragraph/P.h"
#include "docx/parts/Document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quarvel::docx;
using quarvel::docx::test::read;

TEST(ElementReader, UnknownTreeIsWrittenBackByteForByte)
{
    // The input mixes what a decoding reader would lose: `&#x41;` would come back as `A`, and the
    // space in `<x:b />`, the CDATA section, the comment, the processing instruction and the line
    // break between elements could all vanish.
    char const* xml = "<x:root xmlns:x=\"urn:x\" a=\"1\"><x:a b=\"&amp;&#x41;\">text &lt; more<x:b /><x:c>"
                      "<![CDATA[<raw>]]></x:c><!-- note --><?pi data?></x:a>\n  <x:d c=\"&quot;\">tail</x:d></x:root>";
    auto result = read(xml);
    ASSERT_TRUE(result.root);
    EXPECT_TRUE(result.context.diagnostics.empty());
    EXPECT_EQ(result.written(), xml);
}

TEST(ElementReader, EmptyUnknownElementKeepsAttributesAsWritten)
{
    auto result = read("<w:body><x:foo a=\"1\" b=\"&amp;\"/></w:body>");
    ASSERT_TRUE(result.root);
    auto children = result.root->children();
    ASSERT_TRUE(children);
    ASSERT_EQ(children->size(), 1u);
    auto const* foo = (*children)[0].generic();
    ASSERT_TRUE(foo);
    EXPECT_EQ((*children)[0].kind(), Kind::GenericElement);
    EXPECT_EQ(foo->name, "x:foo");
    auto attributes = foo->attributes.list();
    ASSERT_EQ(attributes.size(), 2u);
    EXPECT_EQ(attributes[0], (Attribute { "a", "1" }));
    EXPECT_EQ(attributes[1], (Attribute { "b", "&amp;" }));
    // Lookup by name gives the value still escaped, as the list does. A name that is absent gives
    // nothing, which differs from an attribute with an empty value.
    EXPECT_EQ(foo->attribute("b"), "&amp;");
    EXPECT_FALSE(foo->attribute("c"));
    EXPECT_TRUE(foo->children.empty());
    EXPECT_FALSE(foo->holds_content());
}

TEST(ElementReader, MixedContentKeepsEveryTextInPlace)
{
    auto result = read("<x:foo>one<w:p/>two</x:foo>");
    ASSERT_TRUE(result.root);
    auto const* foo = result.root->generic();
    ASSERT_TRUE(foo);
    // The text after the paragraph is a text node in its place.
    ASSERT_EQ(foo->children.size(), 2u);
    EXPECT_EQ(foo->children[0].kind(), Kind::P);
    EXPECT_TRUE(foo->children[1].generic()->is_text_node());
    // Text before the first child is stored on the element itself, which is why there are two
    // children and not three. Joining puts `one` from the element before `two` from the text node.
    EXPECT_EQ(foo->text, "one");
    EXPECT_EQ(foo->joined_text(), "onetwo");
    // A paragraph always writes its end tag.
    EXPECT_EQ(result.written(), "<x:foo>one<w:p></w:p>two</x:foo>");
}

TEST(ElementReader, CDataAndCommentAreNoCharacterData)
{
    auto result = read("<x:foo><![CDATA[a]]><!--b--></x:foo>");
    ASSERT_TRUE(result.root);
    EXPECT_EQ(result.root->generic()->joined_text(), "");
    // Both are kept as children so that they can be written back in place, but neither adds to the
    // joined text.
    EXPECT_EQ(result.root->generic()->children.size(), 2u);
    EXPECT_EQ(result.written(), "<x:foo><![CDATA[a]]><!--b--></x:foo>");
}

TEST(ElementReader, SharedNamesAreReadByTheirParent)
{
    struct Case {
        char const* name;
        Kind parent;
        Kind kind;
    };
    // The parent matters only for shared names. `w:top` is a margin under TblCellMar, a border
    // under TcBorders and generic under Body, while `w:p` is a paragraph even inside PBdr. Cell
    // margins and cell borders reuse the kinds of their table counterparts, and a side with no
    // kind of its own, such as `w:between`, stays generic.
    Case const cases[] = {
        { "w:top", Kind::TblCellMar, Kind::TblCellMarTop },
        { "w:start", Kind::TcMar, Kind::TblCellMarStart },
        { "w:end", Kind::TcMar, Kind::TblCellMarEnd },
        { "w:top", Kind::TcBorders, Kind::TblBordersTop },
        { "w:start", Kind::TcBorders, Kind::TblBordersStart },
        { "w:end", Kind::TcBorders, Kind::TblBordersEnd },
        { "w:left", Kind::TblBorders, Kind::TblBordersLeft },
        { "w:bottom", Kind::PBdr, Kind::TblBordersBottom },
        { "w:right", Kind::PgBorders, Kind::TblBordersRight },
        { "w:start", Kind::Lvl, Kind::Start },
        { "w:top", Kind::Lvl, Kind::GenericElement },
        { "w:top", Kind::Body, Kind::GenericElement },
        { "w:start", Kind::GenericElement, Kind::GenericElement },
        { "w:between", Kind::PBdr, Kind::GenericElement },
        { "w:p", Kind::PBdr, Kind::P },
    };
    for (auto const& c : cases)
        EXPECT_EQ(ElementReader::resolve_kind(c.name, c.parent), c.kind) << c.name << " under " << kind_xml_name(c.parent);
}

TEST(ElementReader, ChildKindsDoNotCarryOverFromListToList)
{
    // The last list of each document follows lists that hold other kinds after the same child.
    struct Case {
        char const* xml;
        std::vector<Kind> kinds;
        std::vector<std::string_view> names;
    };
    // The expected kinds and names describe the last list only; the earlier one is there to
    // mislead. After `w:sz` the first list has `w:szCs`, so a reader that took the follower from
    // memory without comparing the full name would give `xw:szCs` or `w:szC` that same kind
    // instead of GenericElement.
    Case const cases[] = {
        // A name shared by several kinds, after the same child under another parent.
        { "<x:c><w:pBdr><w:p/><w:top/></w:pBdr><w:body><w:p/><w:top/></w:body></x:c>", { Kind::P, Kind::GenericElement }, { "w:p", "w:top" } },
        { "<x:c><w:body><w:p/><w:top/></w:body><w:pBdr><w:p/><w:top/></w:pBdr></x:c>", { Kind::P, Kind::TblBordersTop }, { "w:p", "w:top" } },
        { "<x:c><w:tcBorders><w:top/><w:start/></w:tcBorders><w:tcMar><w:top/><w:start/></w:tcMar></x:c>",
            { Kind::TblCellMarTop, Kind::TblCellMarStart }, { "w:top", "w:start" } },
        // Names that end like the name read before, or differ from it in one byte.
        { "<x:c><w:rPr><w:sz/><w:szCs/></w:rPr><w:rPr><w:sz/><xw:szCs/></w:rPr></x:c>", { Kind::Sz, Kind::GenericElement }, { "w:sz", "xw:szCs" } },
        { "<x:c><w:rPr><w:sz/><w:szCs/></w:rPr><w:rPr><w:sz/><x:szCs/></w:rPr></x:c>", { Kind::Sz, Kind::GenericElement }, { "w:sz", "x:szCs" } },
        { "<x:c><w:rPr><w:sz/><w:szCs/></w:rPr><w:rPr><w:sz/><w:szC/></w:rPr></x:c>", { Kind::Sz, Kind::GenericElement }, { "w:sz", "w:szC" } },
        { "<x:c><w:rPr><w:sz/><w:szCs/></w:rPr><w:rPr><w:sz/><szCs/></w:rPr></x:c>", { Kind::Sz, Kind::GenericElement }, { "w:sz", "szCs" } },
        { "<x:c><w:r><w:t>a</w:t></w:r><w:r><w:x>b</w:x></w:r></x:c>", { Kind::GenericElement }, { "w:x" } },
        // Names of fifteen bytes, the longest compared within sixteen with the '<' before them,
        // of sixteen, and one that ends like one of fifteen.
        { "<x:c><w:pPr><w:ind/><w:mirrorIndents/></w:pPr><w:pPr><w:ind/><w:mirrorIndents/></w:pPr></x:c>",
            { Kind::Ind, Kind::MirrorIndents }, { "w:ind", "w:mirrorIndents" } },
        { "<x:c><w:pPr><w:ind/><w:mirrorIndents/></w:pPr><w:pPr><w:ind/><w:mirrorIndentz/></w:pPr></x:c>",
            { Kind::Ind, Kind::GenericElement }, { "w:ind", "w:mirrorIndentz" } },
        { "<x:c><w:pPr><w:ind/><w:mirrorIndents/></w:pPr><w:pPr><w:ind/><xw:mirrorIndents/></w:pPr></x:c>",
            { Kind::Ind, Kind::GenericElement }, { "w:ind", "xw:mirrorIndents" } },
        { "<x:c><w:pPr><w:bidi/><w:adjustRightInd/></w:pPr><w:pPr><w:bidi/><w:adjustRightInd/></w:pPr></x:c>",
            { Kind::Bidi, Kind::AdjustRightInd }, { "w:bidi", "w:adjustRightInd" } },
        { "<x:c><w:pPr><w:bidi/><w:adjustRightInd/></w:pPr><w:pPr><w:bidi/><w:adjustRightIne/></w:pPr></x:c>",
            { Kind::Bidi, Kind::GenericElement }, { "w:bidi", "w:adjustRightIne" } },
        // Names longer than sixteen bytes.
        { "<x:c><w:sectPr><w:headerReference/><w:footerReference/></w:sectPr><w:sectPr><w:headerReference/><w:footerReferencf/></w:sectPr></x:c>",
            { Kind::HeaderReference, Kind::GenericElement }, { "w:headerReference", "w:footerReferencf" } },
        { "<x:c><w:sectPr><w:headerReference/><w:footerReference/></w:sectPr><w:sectPr><w:headerReference/><w:footerReference/></w:sectPr></x:c>",
            { Kind::HeaderReference, Kind::FooterReference }, { "w:headerReference", "w:footerReference" } },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        ASSERT_TRUE(result.root) << c.xml;
        EXPECT_TRUE(result.context.diagnostics.empty()) << c.xml;
        // Compared with a second round of reading and writing, not with the input, since writing
        // may change the form: `<w:p/>` comes back as `<w:p></w:p>`.
        EXPECT_EQ(result.written(), quarvel::docx::test::read(result.written()).written()) << c.xml;
        // The root `x:c` is unknown, so its lists are reached through the generic element, and the
        // last of them is the one under test.
        auto list = result.root->generic()->children.back().children();
        ASSERT_TRUE(list) << c.xml;
        std::vector<Kind> kinds;
        // These are views, so the result they were taken from has to stay alive until the
        // comparison below.
        std::vector<std::string_view> names;
        for (auto const& child : *list) {
            kinds.push_back(child.kind());
            names.push_back(element_name(child));
        }
        EXPECT_EQ(kinds, c.kinds) << c.xml;
        EXPECT_EQ(names, c.names) << c.xml;
    }
}

TEST(ElementReader, ChildrenNearTheStartOfTheInputAreReadByTheirKind)
{
    // The first name ends before the sixteenth byte of the input, the second after it.
    for (char const* xml : { "<w:rPr><w:b/><w:b/><w:i/></w:rPr>", "<w:rPr><w:i/><w:b/><w:b/></w:rPr>" }) {
        // `<w:rPr>` takes 7 bytes and each child 6, so the first child's name ends at byte 11 and
        // the second's at byte 17.
        auto result = read(xml);
        ASSERT_TRUE(result.root) << xml;
        EXPECT_TRUE(result.context.diagnostics.empty()) << xml;
        // In the second input the order is repaired too: i, b, b comes out as b, i, the same list
        // as the first input gives.
        auto children = result.root->children();
        ASSERT_TRUE(children) << xml;
        std::vector<Kind> kinds;
        for (auto const& child : *children)
            kinds.push_back(child.kind());
        // A repeated property is read once, the later one kept.
        EXPECT_EQ(kinds, (std::vector<Kind> { Kind::B, Kind::I })) << xml;
    }
}

TEST(ElementReader, ChildrenOfAParentEndingNearTheSixteenthByteAreReadByTheirKind)
{
    // The parent's name ends at the 12th, 13th and 14th byte: its children's compares start
    // either side of where the first child's name ends at the 16th byte.
    struct Case {
        char const* xml;
        std::vector<Kind> kinds;
    };
    // The side names are shared between borders and margins, so a right answer needs the parent as
    // well as the name: `w:top` has to become a border in the first two cases and a margin in the
    // third.
    std::vector<Case> const cases {
        { "<w:tcBorders><w:top/><w:left/><w:bottom/></w:tcBorders>", { Kind::TblBordersTop, Kind::TblBordersLeft, Kind::TblBordersBottom } },
        { "<w:tblBorders><w:top/><w:left/><w:bottom/></w:tblBorders>", { Kind::TblBordersTop, Kind::TblBordersLeft, Kind::TblBordersBottom } },
        { "<w:tblCellMar><w:top/><w:start/><w:bottom/></w:tblCellMar>", { Kind::TblCellMarTop, Kind::TblCellMarStart, Kind::TblCellMarBottom } },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        ASSERT_TRUE(result.root) << c.xml;
        EXPECT_TRUE(result.context.diagnostics.empty()) << c.xml;
        auto children = result.root->children();
        ASSERT_TRUE(children) << c.xml;
        std::vector<Kind> kinds;
        for (auto const& child : *children)
            kinds.push_back(child.kind());
        EXPECT_EQ(kinds, c.kinds) << c.xml;
    }
}

TEST(ElementReader, LongListsInsideLongListsKeepEveryChildInPlace)
{
    // Lists past the first sizes of the stack the children are gathered in, nested so that it
    // grows while outer lists are being gathered.
    std::string xml = "<w:body>";
    for (int p = 0; p < 150; ++p) {
        xml += "<w:p>";
        // Paragraph 70 alone gets 300 runs. Every run's text holds its paragraph and run number,
        // such as `70.299`, so a child that moved, vanished or was doubled changes the written
        // text.
        for (int r = 0; r < (p == 70 ? 300 : 2); ++r)
            xml += "<w:r><w:t>" + std::to_string(p) + "." + std::to_string(r) + "</w:t></w:r>";
        xml += "</w:p>";
    }
    xml += "</w:body>";
    auto result = read(xml);
    ASSERT_TRUE(result.root);
    EXPECT_TRUE(result.context.diagnostics.empty());
    // Every paragraph as written, in order; the body then gains its section properties.
    std::string paragraphs_written = xml.substr(0, xml.size() - std::string_view("</w:body>").size());
    // Only the part before the body's end tag can match, because the section properties are
    // written between the last paragraph and that tag.
    EXPECT_EQ(result.written().substr(0, paragraphs_written.size()), paragraphs_written);
    auto paragraphs = result.root->children();
    ASSERT_TRUE(paragraphs);
    ASSERT_EQ(paragraphs->size(), 150u);
    EXPECT_EQ((*paragraphs)[70].children()->size(), 300u);
    // The paragraph right after the long one must not pick up any of its runs.
    EXPECT_EQ((*paragraphs)[71].children()->size(), 2u);
}

TEST(ElementReader, BorderAndMarginSidesKeepEveryAttribute)
{
    char const* const cases[] = {
        "<x:c><w:pBdr><w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"1\" w:color=\"auto\" w14:x=\"1\" /></w:pBdr></x:c>",
        "<x:c><w:tcBorders><w:start w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"FF0000\" /></w:tcBorders></x:c>",
        "<x:c><w:lvl><w:start w:val=\"1\" /></w:lvl></x:c>",
        "<x:c><w:start w:val=\"1\" x=\"2\" /></x:c>",
    };
    for (char const* xml : cases) {
        auto result = read(xml);
        EXPECT_TRUE(result.context.diagnostics.empty()) << xml;
        // The space before `/>` in the inputs need not survive, so the text is held against its
        // own second round instead of the input.
        auto written = quarvel::docx::test::read(result.written());
        // Every attribute survives whichever kind reads the side: reading what was written
        // gives the same text again, and every attribute of the input is in it.
        EXPECT_EQ(written.written(), result.written()) << xml;
        // An attribute is looked for only when the input has it, which lets one list serve all the
        // cases.
        for (std::string_view attribute : { "w:sz=\"4\"", "w14:x=\"1\"", "w:color=\"FF0000\"", "x=\"2\"" }) {
            if (std::string_view(xml).find(attribute) != std::string_view::npos) {
                EXPECT_NE(result.written().find(attribute), std::string::npos) << xml << " lost " << attribute;
            }
        }
    }
}

TEST(ElementReader, PrefixDecidesTheKind)
{
    for (char const* xml : { "<w:body><p/></w:body>", "<w:body><ns0:p/></w:body>" }) {
        auto result = read(xml);
        ASSERT_TRUE(result.root);
        // Kinds go by the name as written, prefix included. Neither a bare `p` nor `ns0:p` is
        // taken for `w:p`.
        EXPECT_EQ((*result.root->children())[0].kind(), Kind::GenericElement) << xml;
    }
}

TEST(ElementReader, DiagnosticsOfTruncatedAndMisnestedInput)
{
    struct Case {
        char const* xml;
        std::vector<std::string> messages;
        char const* written;
    };
    // One wrong end tag shifts the ones after it. In the second case `</w:x>` is noted and passed
    // over, so `</w:p>` closes the run, the next paragraph lands inside the first, `</x:body>`
    // closes that first paragraph, and the body is left open at the end of the input. The last
    // case shows that a space before `>` is no mismatch.
    Case const cases[] = {
        { "<x:body><w:p>", { "expected to see a closing tag for: w:p", "expected to see a closing tag for: x:body" }, "<x:body><w:p></w:p></x:body>" },
        { "<x:body><w:p><w:r></w:x></w:p><w:p/></x:body>",
            { "unexpected end tag: w:x, expected: w:r", "invalid end tag for: w:r, got: w:p", "invalid end tag for: w:p, got: x:body",
                "expected to see a closing tag for: x:body" },
            "<x:body><w:p><w:r></w:r><w:p></w:p></w:p></x:body>" },
        { "<x:body><w:p></w:r ></x:body>", { "unexpected end tag: w:r, expected: w:p", "invalid end tag for: w:p, got: x:body", "expected to see a closing tag for: x:body" },
            "<x:body><w:p></w:p></x:body>" },
        { "<x:body><w:r></w:r ></x:body>", {}, "<x:body><w:r></w:r></x:body>" },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        ASSERT_TRUE(result.root) << c.xml;
        EXPECT_EQ(result.messages(), c.messages) << c.xml;
        EXPECT_EQ(result.written(), c.written) << c.xml;
    }
}

TEST(ElementReader, DiagnosticPositionsAreByteOffsets)
{
    auto result = read("<x:body><w:p>");
    ASSERT_EQ(result.context.diagnostics.size(), 2u);
    // `<x:body>` is 8 bytes and `<w:p>` is 5, so 13 is the end of the input, where the closing tag
    // was missed.
    EXPECT_EQ(result.context.diagnostics[0].position, 13u);
    EXPECT_EQ(result.context.diagnostics[0].error_position, 0u);
}

TEST(ElementReader, FatalReaderErrorEndsThePartWithDiagnostics)
{
    auto result = read("<x:body><w:p><<</w:p></x:body>");
    ASSERT_TRUE(result.root);
    auto messages = result.messages();
    // The reader's own error comes first, then one message for each element still open, innermost
    // first.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1], "expected to see a closing tag for: w:p");
    EXPECT_EQ(messages[2], "expected to see a closing tag for: x:body");
    // The paragraph's tag ends at offset 13, where the first `<` stands; the error points at the
    // second one.
    EXPECT_EQ(result.context.diagnostics[0].error_position, 14u);
}

TEST(ElementReader, MalformedAttributesAreNotedAndReadingGoesOn)
{
    auto result = read("<w:body><x:a b=\"1\" b=\"2\"/><x:c d=\"3\"/></w:body>");
    ASSERT_TRUE(result.root);
    ASSERT_EQ(result.context.diagnostics.size(), 1u);
    // Only the start of the message is compared, so its closing details are left open.
    EXPECT_EQ(result.messages()[0].rfind("invalid attributes in: x:a", 0), 0u);
    // The element with the repeated attribute stays in the tree, and the one after it is read as
    // usual.
    EXPECT_EQ(result.root->children()->size(), 2u);
}

TEST(ElementReader, NestingPastTheLimitIsSkippedWithADiagnostic)
{
    std::string xml;
    // Far past the limit of 256, so that the single diagnostic expected shows the rest being
    // skipped as one piece, not noted level by level.
    size_t const depth = 5000;
    for (size_t i = 0; i < depth; ++i)
        xml += "<x:n>";
    for (size_t i = 0; i < depth; ++i)
        xml += "</x:n>";
    xml += "<x:after/>";
    auto result = read("<x:root>" + xml + "</x:root>");
    ASSERT_TRUE(result.root);
    ASSERT_EQ(result.context.diagnostics.size(), 1u);
    EXPECT_EQ(result.messages()[0], "element nesting deeper than 256 levels, skipped: x:n");
    // The root and 255 levels below it are kept, and reading goes on after the skipped part.
    size_t kept = 0;
    Element const* element = &*result.root;
    // Follows the first child down and counts the steps. The root is level 1, so 255 steps reach
    // level 256, the deepest one kept.
    while (element->generic() && !element->generic()->children.empty()) {
        element = &element->generic()->children[0];
        ++kept;
    }
    EXPECT_EQ(kept, 255u);
    EXPECT_EQ(result.root->generic()->children.size(), 2u);
    EXPECT_EQ(result.root->generic()->children[1].generic()->name, "x:after");
}

TEST(ElementReader, LeafLoopPassesOverNestedElementsWhole)
{
    // The inner `<w:b/>` and the end tags inside `x:nested` are there to stop the loop too early;
    // only the outer `</w:b>` may end it.
    std::string xml = "<w:b><x:nested><w:p></w:p><w:b/></x:nested>text</w:b><w:after/>";
    quarvel::xml::Reader xml_reader(xml);
    ReadContext context;
    ElementReader reader(xml_reader, context);
    auto event = xml_reader.next();
    ASSERT_EQ(event.kind, quarvel::xml::EventKind::StartTag);
    // The start tag has already been taken from the reader. The call reads on through the matching
    // end tag, so the next event has to be `w:after`.
    reader.read_leaf(StartTag { event.name, event.data, TagForm::Open, event.offset }, "w:b");
    EXPECT_TRUE(context.diagnostics.empty());
    auto after = xml_reader.next();
    EXPECT_EQ(after.kind, quarvel::xml::EventKind::EmptyTag);
    EXPECT_EQ(after.name, "w:after");
}

TEST(ElementReader, NoRootElementIsNoted)
{
    // A declaration, a comment and line breaks are well formed but make no element, so the root
    // stays empty and exactly one message is given.
    auto result = read("<?xml version=\"1.0\"?>\n<!-- nothing -->\n");
    EXPECT_FALSE(result.root);
    EXPECT_EQ(result.messages(), std::vector<std::string> { "no root element" });
}
