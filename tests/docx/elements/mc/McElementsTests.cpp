/*
 * Checks alternate content and its choice and fallback branches, from reading through to writing.
 * The tables of cases compare the written text or the kinds of the children; the other tests go
 * through typed access to look at required prefixes, the selection of a branch, copies, very deep
 * nesting and a sink that fails. Reading keeps the branches side by side, and picking one is a
 * separate step that the caller asks for with the prefixes it understands. That is why a document
 * can be written back with the branches the layout did not use.
 */
#include "docx/core/GenericElement.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/mc/AlternateContent.h"
#include "docx/elements/numbering/Lvl.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/R.h"
#include "docx/elements/settings/Settings.h"
#include "docx/elements/v/ContainerCases.h"

#include <array>

using namespace quarvel::docx;
using namespace quarvel::docx::test;

namespace {

// Alternate content as Word writes it around a text box: a shape for Word 2010 and later,
// VML for older readers, with the namespace declaration the choice's content needs.
constexpr char const* text_box_content =
    "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
    "<mc:Choice Requires=\"wps\" xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
    "<w:drawing><wp:anchor distT=\"0\" simplePos=\"0\"/></w:drawing></mc:Choice>"
    "<mc:Fallback xmlns:v=\"urn:schemas-microsoft-com:vml\"><w:pict><v:shape id=\"Text Box 2\"/></w:pict></mc:Fallback>"
    "</mc:AlternateContent>";

}

// None of these elements gives an attribute a fixed place, so the order read is the order written,
// namespace declarations included. An empty Requires is kept apart from a missing one. As
// elsewhere, single quotes turn into double ones and a pair of tags with nothing between them into
// an empty tag.
TEST(McElements, KeepEveryAttributeOfEveryBranch)
{
    expect_round_trips({
        { text_box_content,
            "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
            "<mc:Choice Requires=\"wps\" xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
            "<w:drawing><wp:anchor distT=\"0\" simplePos=\"0\" /></w:drawing></mc:Choice>"
            "<mc:Fallback xmlns:v=\"urn:schemas-microsoft-com:vml\"><w:pict><v:shape id=\"Text Box 2\" /></w:pict></mc:Fallback>"
            "</mc:AlternateContent>" },
        { "<mc:Choice Requires=\"wps\"/>", "<mc:Choice Requires=\"wps\" />" },
        { "<mc:Choice></mc:Choice>", "<mc:Choice />" },
        { "<mc:Choice Requires=\"\"/>", "<mc:Choice Requires=\"\" />" },
        // Other spellings of Requires are attributes like any other, kept in their order.
        { "<mc:Choice mc:Requires=\"a\" requires=\"b\" REQUIRES=\"c\" Requires=\"w14 wp14\" mc:Ignorable=\"w14\"/>",
            "<mc:Choice mc:Requires=\"a\" requires=\"b\" REQUIRES=\"c\" Requires=\"w14 wp14\" mc:Ignorable=\"w14\" />" },
        { "<mc:Choice Requires='a&amp;b'/>", "<mc:Choice Requires=\"a&amp;b\" />" },
        { "<mc:Fallback/>", "<mc:Fallback />" },
        { "<mc:Fallback xmlns:w10=\"urn:w10\" x=\"&lt;1\"></mc:Fallback>", "<mc:Fallback xmlns:w10=\"urn:w10\" x=\"&lt;1\" />" },
        { "<mc:AlternateContent xmlns:mc=\"urn:mc\" xmlns:a14=\"urn:a14\" mc:Ignorable=\"a14\"/>",
            "<mc:AlternateContent xmlns:mc=\"urn:mc\" xmlns:a14=\"urn:a14\" mc:Ignorable=\"a14\" />" },
    });
}

// Text and comments between the branches are dropped, while the elements keep their order. In the
// nested case <w:p/> comes back as <w:p></w:p>: a paragraph is written with both tags even when it
// is empty, unlike the branches around it.
TEST(McElements, KeepEveryBranchAndChildInOrder)
{
    expect_round_trips({
        // Several choices, the fallback, and text between them dropped.
        { "<mc:AlternateContent>\n <mc:Choice Requires=\"w15\"><w15:color w:val=\"FF0000\"/></mc:Choice>\n"
          " <mc:Choice Requires=\"w14\"><w14:glow w14:rad=\"63500\"/></mc:Choice><!-- c -->\n <mc:Fallback><w:color w:val=\"FF0000\"/></mc:Fallback>\n</mc:AlternateContent>",
            "<mc:AlternateContent><mc:Choice Requires=\"w15\"><w15:color w:val=\"FF0000\" /></mc:Choice>"
            "<mc:Choice Requires=\"w14\"><w14:glow w14:rad=\"63500\" /></mc:Choice><mc:Fallback><w:color w:val=\"FF0000\" /></mc:Fallback></mc:AlternateContent>" },
        // Alternate content inside a fallback inside alternate content.
        { "<mc:AlternateContent><mc:Choice Requires=\"a\"/><mc:Fallback><mc:AlternateContent><mc:Choice Requires=\"b\"><x:y/></mc:Choice>"
          "<mc:Fallback><w:p/></mc:Fallback></mc:AlternateContent></mc:Fallback></mc:AlternateContent>",
            "<mc:AlternateContent><mc:Choice Requires=\"a\" /><mc:Fallback><mc:AlternateContent><mc:Choice Requires=\"b\"><x:y /></mc:Choice>"
            "<mc:Fallback><w:p></w:p></mc:Fallback></mc:AlternateContent></mc:Fallback></mc:AlternateContent>" },
        // Unknown children and a branch the format does not name are kept too.
        { "<mc:AlternateContent><x:branch k=\"1\"/><mc:Choice Requires=\"wpg\"><wpg:wgp/></mc:Choice></mc:AlternateContent>",
            "<mc:AlternateContent><x:branch k=\"1\" /><mc:Choice Requires=\"wpg\"><wpg:wgp /></mc:Choice></mc:AlternateContent>" },
    });
}

// A branch may hold any element, so the kinds show that its children are read as their own types
// and not as raw xml. Prefix and name are matched with their case: W:p, w:P and x:p all become
// generic elements, while w:pPr and w:pict are recognised.
TEST(McElements, ReadTheirChildrenThroughTheChildDispatch)
{
    expect_child_kinds({
             { "<mc:Fallback><w:p/><foo:bar x=\"1\"/><w:r/></mc:Fallback>", { Kind::P, Kind::GenericElement, Kind::R } },
             { "<mc:Choice Requires=\"w\"><W:p/><w:P/><x:p/><w:pPr/><w:pict/></mc:Choice>",
                 { Kind::GenericElement, Kind::GenericElement, Kind::GenericElement, Kind::PPr, Kind::Pict } },
             { "<mc:AlternateContent><mc:Choice/><mc:Choice/><mc:Fallback/></mc:AlternateContent>", { Kind::McChoice, Kind::McChoice, Kind::McFallback } },
             { "<mc:Fallback><w:drawing/><mc:AlternateContent/></mc:Fallback>", { Kind::Drawing, Kind::McAlternateContent } },
    });
}

TEST(McElements, StandWhereverTheyOccur)
{
    // In a run, in the body, in run and paragraph properties, in settings and in a numbering level.
    for (char const* xml : {
             "<w:r><w:rPr><w:b/></w:rPr><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing/></mc:Choice><mc:Fallback><w:pict/></mc:Fallback></mc:AlternateContent></w:r>",
             "<w:body><w:p/><mc:AlternateContent><mc:Choice Requires=\"w14\"><w:p/></mc:Choice><mc:Fallback><w:p/></mc:Fallback></mc:AlternateContent></w:body>",
             "<w:rPr><w:b/><mc:AlternateContent><mc:Choice Requires=\"w14\"><w14:glow w14:rad=\"1\"/></mc:Choice><mc:Fallback/></mc:AlternateContent></w:rPr>",
             "<w:settings><w:zoom w:percent=\"100\"/><mc:AlternateContent><mc:Choice Requires=\"w14\"><w14:docId w14:val=\"1\"/></mc:Choice></mc:AlternateContent></w:settings>",
             "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><mc:AlternateContent><mc:Choice Requires=\"w14\"><w:numFmt w:val=\"custom\" w:format=\"001, 002\"/></mc:Choice>"
             "<mc:Fallback><w:numFmt w:val=\"decimal\"/></mc:Fallback></mc:AlternateContent></w:lvl>",
         }) {
        // The content of each host differs, so the test looks for the alternate content among the
        // children instead of comparing whole trees.
        auto result = read(xml);
        ASSERT_TRUE(result.root) << xml;
        EXPECT_TRUE(result.messages().empty()) << xml;
        // Settings and levels keep their children in lists the generic child access does not give.
        std::span<Element const> children = result.root->children().value_or(std::span<Element const> {});
        // The typed list replaces the empty span that value_or gives when an element has no
        // generic children.
        if (auto const* settings = result.root->as<Settings>())
            children = settings->children;
        if (auto const* level = result.root->as<Lvl>())
            children = level->children;
        // Just the direct children of the root are counted. Alternate content that ended up inside
        // a sibling, or was read as a generic element, would leave this at 0.
        size_t found = 0;
        for (auto const& child : children) {
            if (auto const* content = child.as<McAlternateContent>()) {
                ++found;
                EXPECT_EQ(content->children.empty(), false) << xml;
                // The first child has to be the choice: each input starts its alternate content
                // with one, and the order must hold.
                EXPECT_TRUE(content->children[0].as<McChoice>()) << xml;
            }
        }
        EXPECT_EQ(found, 1u) << xml;
        // The first writing may change spelling, as with <w:p/>, so it is not compared with the
        // input. Reading that output and writing it again has to give the same text, which shows
        // that nothing more is lost or moved.
        auto again = read(result.written());
        EXPECT_EQ(again.written(), result.written()) << xml;
    }
}

// The raw text and the list of prefixes are two views of the same attribute. requires_text gives
// the value with its blanks, and required_prefixes splits it at runs of spaces and tabs, so " w14
// wp14\twps " gives w14, wp14 and wps with no empty entries.
TEST(McChoice, NamesTheNamespacesItRequires)
{
    struct Case {
        char const* xml;
        // An empty text stands both for a missing attribute and for an empty one. The prefixed
        // mc:Requires counts as missing, though it is kept as an attribute.
        char const* text;
        std::vector<std::string_view> prefixes;
    };
    for (auto const& c : std::vector<Case> {
             { "<mc:Choice Requires=\"wps\"/>", "wps", { "wps" } },
             { "<mc:Choice Requires=\" w14  wp14\twps \"/>", " w14  wp14\twps ", { "w14", "wp14", "wps" } },
             { "<mc:Choice/>", "", {} },
             { "<mc:Choice mc:Requires=\"wps\"/>", "", {} },
             { "<mc:Choice Requires=\"\"/>", "", {} },
         }) {
        auto result = read(c.xml);
        auto const* choice = root_as<McChoice>(result);
        ASSERT_TRUE(choice) << c.xml;
        EXPECT_EQ(choice->requires_text(), c.text) << c.xml;
        EXPECT_EQ(choice->required_prefixes(), c.prefixes) << c.xml;
    }
}

// A choice is taken when all the prefixes it requires are understood, not just some. With w14 and
// w15 both choices would do, and the first in document order wins. With w14 alone the first fails
// for want of w15, so the second is taken.
TEST(McAlternateContent, SelectsTheFirstUnderstoodChoiceElseTheFallback)
{
    auto result = read("<mc:AlternateContent><mc:Choice Requires=\"w15 w14\"><a:one/></mc:Choice><mc:Choice Requires=\"w14\"><a:two/></mc:Choice>"
                       "<mc:Fallback><a:three/></mc:Fallback></mc:AlternateContent>");
    auto const* content = root_as<McAlternateContent>(result);
    ASSERT_TRUE(content);
    // Every branch holds one element with a name of its own, so writing the first selected element
    // tells which branch was chosen. An empty selection becomes an empty string, which keeps the
    // index from going past the end.
    auto first_name = [&](std::span<std::string_view const> understood) -> std::string {
        auto selected = content->selected_content(understood);
        return selected.empty() ? std::string() : write_element_to_string(selected[0]);
    };
    // The prefixes are passed as spans, which own nothing, so the arrays are named variables that
    // outlive the calls.
    std::array<std::string_view, 2> both { "w14", "w15" };
    std::array<std::string_view, 1> w14 { "w14" };
    std::array<std::string_view, 1> other { "wps" };
    EXPECT_EQ(first_name(both), "<a:one />");
    EXPECT_EQ(first_name(w14), "<a:two />");
    EXPECT_EQ(first_name(other), "<a:three />");
    // A caller that understands no prefix at all gets the fallback too.
    EXPECT_EQ(first_name({}), "<a:three />");

    // With no fallback and no choice that fits, the selection is empty; the choice is not used as
    // a last resort.
    auto without_fallback = read("<mc:AlternateContent><mc:Choice Requires=\"w14\"><a:two/></mc:Choice></mc:AlternateContent>");
    ASSERT_TRUE(root_as<McAlternateContent>(without_fallback));
    EXPECT_TRUE(root_as<McAlternateContent>(without_fallback)->selected_content(other).empty());
}

// Three elements are open when the input ends, and there is one message for each, from the
// innermost outwards. What was read up to that point is kept and written with its end tags.
TEST(McElements, NoteStructuralProblemsAndKeepWhatWasRead)
{
    expect_round_trips({
        { "<mc:AlternateContent><mc:Choice Requires=\"w14\"><w:p>", "<mc:AlternateContent><mc:Choice Requires=\"w14\"><w:p></w:p></mc:Choice></mc:AlternateContent>",
            { "expected to see a closing tag for: w:p", "expected to see a closing tag for: mc:Choice", "expected to see a closing tag for: mc:AlternateContent" } },
    });
    // w:b holds an element it has no use for. It is passed over with its end tag, so the end of
    // x:y is not taken for the end of w:b, and w:i is still read as the next child of the
    // fallback.
    auto result = read("<mc:Fallback><w:b><x:y></x:y></w:b><w:i/></mc:Fallback>");
    auto const* fallback = root_as<McFallback>(result);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(kinds_of(fallback->children), (std::vector<Kind> { Kind::B, Kind::I }));
    EXPECT_TRUE(result.messages().empty());
}

// Input nested without limit could use up the stack, so the reader stops building the tree at a
// fixed depth.
TEST(McElements, DeepNestingIsCutWithADiagnostic)
{
    std::string xml;
    // Each round adds two levels, so the text is 800 deep, well past the limit of 256. The end
    // tags match, so no message about a missing one can mix with the message looked for.
    for (int i = 0; i < 400; ++i)
        xml += "<mc:AlternateContent><mc:Fallback>";
    for (int i = 0; i < 400; ++i)
        xml += "</mc:Fallback></mc:AlternateContent>";
    auto result = read(xml);
    ASSERT_TRUE(root_as<McAlternateContent>(result));
    auto messages = result.messages();
    // One message for the whole document: the levels below the cut do not add their own.
    ASSERT_EQ(messages.size(), 1u);
    // rfind with position 0 can match only at the start, so this checks the beginning of the
    // message and leaves the rest of its wording open.
    EXPECT_EQ(messages[0].rfind("element nesting deeper than 256 levels", 0), 0u) << messages[0];
    // Copying and writing have to cope with the deepest tree the reader lets through, and the copy
    // must write the same text.
    Element copy = result.root->clone();
    EXPECT_EQ(write_element_to_string(copy), result.written());
}

// Changes the copy at two depths, an attribute inside a branch and the list of branches itself, so
// a part still shared with the original would show in the original's text.
TEST(McElements, CopiesAreDeep)
{
    auto result = read(text_box_content);
    ASSERT_TRUE(result.root);
    // Taken before the changes, as the later comparison needs the text of the untouched tree.
    std::string const original = result.written();
    Element copy = result.root->clone();
    EXPECT_EQ(write_element_to_string(copy), original);
    auto* content = copy.as<McAlternateContent>();
    ASSERT_TRUE(content);
    content->children[0].as<McChoice>()->attributes.set("Requires", "wpg");
    // Removes the last branch, which is the fallback in this text; the check at the end looks for
    // its name.
    content->children.pop_back();
    EXPECT_EQ(result.written(), original);
    // Setting an attribute that is already there changes its value in place: Requires still stands
    // ahead of xmlns:wps and is not added at the end.
    EXPECT_NE(write_element_to_string(copy).find("<mc:Choice Requires=\"wpg\" xmlns:wps="), std::string::npos);
    EXPECT_EQ(write_element_to_string(copy).find("mc:Fallback"), std::string::npos);
}

// The text nests elements inside both branches, so the failure can come while several of them are
// still open, and each level of the writing has to pass it on.
TEST(McElements, AFailingSinkEndsTheWriting)
{
    // Failing inside the choice, inside the fallback and before the last end tag.
    expect_failing_sink_ends_writing(text_box_content, { 200, 22, 1 });
}
