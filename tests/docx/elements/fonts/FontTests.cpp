/*
 * Checks how a single font entry and its leaf children go from xml to typed elements and back to
 * text. Tables of cases feed a string to the reader, and the result is compared either with the
 * text written from it or with the values its members give. Two rules run through the cases:
 * children and typed attributes are written in a fixed order whatever the input order, and a value
 * that cannot be parsed reads as none yet is written back as it stood. The embedded-face types are
 * looked at through their common base, which reference_of finds.
 */
#include "docx/elements/theme/ThemeTestSupport.h"

#include "docx/elements/fonts/Font.h"

#include <gtest/gtest.h>

using namespace quarvel::docx;
using namespace quarvel::docx::test;

namespace {

// Lets a test read the members the embedded faces share without knowing which of the four types it
// holds. A mismatch in as gives null, so the types are tried one after another and the pointer
// found converts to the base. An element of some other kind ends as null, so callers check the
// result before using it.
EmbeddedFont const* reference_of(Element const& element)
{
    if (auto const* regular = element.as<EmbedRegular>())
        return regular;
    if (auto const* bold = element.as<EmbedBold>())
        return bold;
    if (auto const* italic = element.as<EmbedItalic>())
        return italic;
    // The last type needs no test of its own: its null is also the answer for an element that is
    // no embedded face.
    return element.as<EmbedBoldItalic>();
}

}

// Children are sorted by their place in the schema, not by their place in the input: embedBold,
// embedRegular, charset comes out as charset, embedRegular, embedBold. Repeated children are not
// merged, so charsets 00 and 80 both come back, in the order read.
TEST(Font, WritesChildrenInSchemaOrderKeepingTheRest)
{
    // A case holds the input, the text expected from the writer and, where the input is broken,
    // the reader's messages. In the case with w16:ext the charset moves ahead of w:sig while the
    // extension moves along with w:sig, so an unknown child has no fixed place but is tied to its
    // neighbour. The last case lacks its end tag: the entry and its charset are still kept, and
    // the writer closes the element.
    WriteCase const cases[] = {
        { "<w:font w:name=\"Calibri\"/>", "<w:font w:name=\"Calibri\" />" },
        // No name is invented for an entry read without one.
        { "<w:font/>", "<w:font />" },
        { "<w:font></w:font>", "<w:font />" },
        // Word's own order is the schema's: the character set stays after w:panose1.
        { "<w:font w:name=\"Calibri\"><w:panose1 w:val=\"020F0502020204030204\"/><w:charset w:val=\"00\"/><w:family w:val=\"swiss\"/>"
          "<w:pitch w:val=\"variable\"/><w:sig w:usb0=\"E4002EFF\" w:usb1=\"C000247B\" w:usb2=\"00000009\" w:usb3=\"00000000\" w:csb0=\"000001FF\" w:csb1=\"00000000\"/></w:font>",
            "<w:font w:name=\"Calibri\"><w:panose1 w:val=\"020F0502020204030204\" /><w:charset w:val=\"00\" /><w:family w:val=\"swiss\" />"
            "<w:pitch w:val=\"variable\" /><w:sig w:usb0=\"E4002EFF\" w:usb1=\"C000247B\" w:usb2=\"00000009\" w:usb3=\"00000000\" w:csb0=\"000001FF\" w:csb1=\"00000000\" /></w:font>" },
        { "<w:font w:name=\"X\"><w:embedBold r:id=\"rId2\"/><w:embedRegular r:id=\"rId1\"/><w:charset w:val=\"00\"/></w:font>",
            "<w:font w:name=\"X\"><w:charset w:val=\"00\" /><w:embedRegular r:id=\"rId1\" /><w:embedBold r:id=\"rId2\" /></w:font>" },
        { "<w:font w:name=\"X\"><w:pitch w:val=\"fixed\"/><w:altName w:val=\"Y\"/><w:family w:val=\"modern\"/></w:font>",
            "<w:font w:name=\"X\"><w:altName w:val=\"Y\" /><w:family w:val=\"modern\" /><w:pitch w:val=\"fixed\" /></w:font>" },
        // An extension stays behind the child it followed.
        { "<w:font w:name=\"X\"><w:sig w:usb0=\"1\"/><w16:ext/><w:charset w:val=\"00\"/></w:font>",
            "<w:font w:name=\"X\"><w:charset w:val=\"00\" /><w:sig w:usb0=\"1\" /><w16:ext /></w:font>" },
        // Every attribute, namespace declarations included, stays as written.
        { "<w:font xmlns:w=\"urn:w\" w:name=\"A&amp;B\" x:y=\"1\"/>", "<w:font w:name=\"A&amp;B\" xmlns:w=\"urn:w\" x:y=\"1\" />" },
        { "<w:font w:name=\"X\"><w:charset w:val=\"00\"/><w:charset w:val=\"80\"/></w:font>",
            "<w:font w:name=\"X\"><w:charset w:val=\"00\" /><w:charset w:val=\"80\" /></w:font>" },
        { "<w:font w:name=\"X\"><w:charset w:val=\"01\"/></w:font>", "<w:font w:name=\"X\"><w:charset w:val=\"01\" /></w:font>" },
        // A leaf holding an element with content is passed over whole: nothing more ends early.
        { "<w:font w:name=\"A\"><w:charset w:val=\"01\"><x:y><x:z/></x:y></w:charset><w:family w:val=\"roman\"/></w:font>",
            "<w:font w:name=\"A\"><w:charset w:val=\"01\" /><w:family w:val=\"roman\" /></w:font>" },
        { "<w:font w:name=\"A\"><w:font w:name=\"B\"/></w:font>", "<w:font w:name=\"A\"><w:font w:name=\"B\" /></w:font>" },
        { "<w:font w:name=\"A\"><w:charset w:val=\"00\"/>", "<w:font w:name=\"A\"><w:charset w:val=\"00\" /></w:font>",
            { "expected to see a closing tag for: w:font" } },
    };
    for (auto const& test : cases)
        expect_written(test);
}

TEST(Font, FindsItsNameCharsetAndFaces)
{
    // The charset and the italic face are each given twice, to settle which one the accessors
    // return. Bold and bold italic are left out, to settle what a missing face gives.
    auto result = read("<w:font w:name=\"Source &amp; Sans\"><w:charset w:val=\"00\"/><w:charset w:val=\"CC\"/>"
                       "<w:embedRegular r:id=\"rId1\"/><w:embedItalic r:id=\"rId2\"/><w:embedItalic r:id=\"rId3\"/></w:font>");
    auto const& font = read_as<Font>(result);
    // The name keeps its escaped form here; text() does not turn the entity back into a plain
    // ampersand.
    EXPECT_EQ(font.name.text(), "Source &amp; Sans");
    ASSERT_NE(font.charset(), nullptr);
    // The last of the repeated charsets counts, so CC wins over 00. The writer still puts out
    // both.
    EXPECT_EQ(font.charset()->val.value(), 0xCC);
    struct Case {
        FaceStyle style;
        char const* id; // null: none
    };
    // Italic expects rId3, the second of the two references, by the same rule that the last one
    // counts.
    Case const cases[] = {
        { FaceStyle::Regular, "rId1" },
        { FaceStyle::Bold, nullptr },
        { FaceStyle::Italic, "rId3" },
        { FaceStyle::BoldItalic, nullptr },
    };
    for (auto const& c : cases) {
        auto const* face = font.embedded(c.style);
        // A missing face must be null. The loop then moves on, as there is no reference left to
        // compare.
        if (!c.id) {
            EXPECT_EQ(face, nullptr) << static_cast<int>(c.style);
            continue;
        }
        // This has to be an ASSERT: the next line follows the pointer, and an EXPECT would carry
        // on with a null one.
        ASSERT_NE(face, nullptr) << static_cast<int>(c.style);
        EXPECT_EQ(face->id.text(), c.id);
    }

    // An entry without a name still gives an empty text rather than a failure, so text() alone
    // does not tell a missing name from an empty one. A missing charset does show, as null.
    auto bare = read("<w:font/>");
    EXPECT_EQ(read_as<Font>(bare).name.text(), "");
    EXPECT_EQ(read_as<Font>(bare).charset(), nullptr);
}

// The value is exactly two hex digits in either case: a1 and A1 both read as 10 * 16 + 1 = 161.
// One digit, three digits, a letter past f, an empty value and a missing attribute give no value.
// The written text still has the digits as read, so a1 does not become A1 and 001 is not
// shortened.
TEST(Charset, ReadsTheValueAndWritesItBackAsRead)
{
    struct Case {
        char const* xml;
        // std::nullopt means that no value could be read, which differs from 0x00, the value of a
        // well-formed 00.
        std::optional<uint8_t> val;
        char const* written;
    };
    Case const cases[] = {
        { "<w:charset w:val=\"00\"/>", 0x00, "<w:charset w:val=\"00\" />" },
        { "<w:charset w:val=\"a1\"/>", 0xA1, "<w:charset w:val=\"a1\" />" },
        { "<w:charset w:val=\"A1\"/>", 0xA1, "<w:charset w:val=\"A1\" />" },
        { "<w:charset w:val=\"0a\"/>", 0x0A, "<w:charset w:val=\"0a\" />" },
        { "<w:charset w:val=\"FF\"/>", 0xFF, "<w:charset w:val=\"FF\" />" },
        { "<w:charset w:val=\"1\"/>", std::nullopt, "<w:charset w:val=\"1\" />" },
        { "<w:charset w:val=\"001\"/>", std::nullopt, "<w:charset w:val=\"001\" />" },
        { "<w:charset w:val=\"g0\"/>", std::nullopt, "<w:charset w:val=\"g0\" />" },
        { "<w:charset w:val=\"\"/>", std::nullopt, "<w:charset w:val=\"\" />" },
        { "<w:charset/>", std::nullopt, "<w:charset />" },
        // The character set name is kept, with or without a value.
        { "<w:charset w:characterSet=\"iso-8859-1\"/>", std::nullopt, "<w:charset w:characterSet=\"iso-8859-1\" />" },
        { "<w:charset w:val=\"00\" w:characterSet=\"windows-1252\"/>", 0x00, "<w:charset w:val=\"00\" w:characterSet=\"windows-1252\" />" },
        { "<w:charset w:val=\"02\">text<x:y/></w:charset>", 0x02, "<w:charset w:val=\"02\" />" },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        auto const& charset = read_as<Charset>(result);
        EXPECT_EQ(charset.val.value(), c.val) << c.xml;
        EXPECT_EQ(result.written(), c.written) << c.xml;
        // A value that cannot be parsed is not reported as a problem, and neither is dropped
        // content. Messages are expected for broken structure, such as a missing end tag.
        EXPECT_TRUE(result.messages().empty()) << c.xml;
    }
    auto named = read("<w:charset w:val=\"01\" w:characterSet=\"utf-8\"/>");
    EXPECT_EQ(read_as<Charset>(named).character_set.value(), "utf-8");
    // Without the attribute there is no name at all, rather than an empty one. The result of read
    // is a temporary that ends with this statement, so the whole check stays in one expression.
    EXPECT_FALSE(read_as<Charset>(read("<w:charset w:val=\"01\"/>")).character_set.value());
}

// Here the output shows the attributes' order and quoting. Values come out in double quotes
// whatever the input used, so a double quote inside a single-quoted value has to turn into an
// entity, or it would end the value early.
TEST(EmbeddedFont, KeepsEveryAttributeAsRead)
{
    WriteCase const cases[] = {
        { "<w:embedRegular/>", "<w:embedRegular />" },
        // The typed attributes come in their fixed order, the others after them as read.
        { "<w:embedBold w:subsetted=\"0\" w:fontKey=\"{3C2A1E80-7D8A-4C6F-9B3E-0F5A7C2B1D44}\" r:id=\"rId1\"/>",
            "<w:embedBold r:id=\"rId1\" w:fontKey=\"{3C2A1E80-7D8A-4C6F-9B3E-0F5A7C2B1D44}\" w:subsetted=\"0\" />" },
        // Words that are none of the on/off words are written back as read.
        { "<w:embedItalic r:id=\"rId1\" w:subsetted=\"TRUE\"/>", "<w:embedItalic r:id=\"rId1\" w:subsetted=\"TRUE\" />" },
        { "<w:embedItalic r:id=\"rId1\" w:subsetted=\" 1\"/>", "<w:embedItalic r:id=\"rId1\" w:subsetted=\" 1\" />" },
        { "<w:embedBoldItalic r:id=\"a&amp;b\" w:fontKey=\"\" w:foo=\"1\" xmlns:r=\"urn:r\"/>",
            "<w:embedBoldItalic r:id=\"a&amp;b\" w:fontKey=\"\" w:foo=\"1\" xmlns:r=\"urn:r\" />" },
        { "<w:embedRegular r:id='rId\"1'/>", "<w:embedRegular r:id=\"rId&quot;1\" />" },
        // Content is dropped; a nested element, with content or not, does not end the reference.
        { "<w:embedRegular r:id=\"rId1\">text<w:x/></w:embedRegular>", "<w:embedRegular r:id=\"rId1\" />" },
        { "<w:embedRegular r:id=\"rId1\"><w:x><w:y/></w:x></w:embedRegular>", "<w:embedRegular r:id=\"rId1\" />" },
        { "<w:embedItalic r:id=\"rId1\">", "<w:embedItalic r:id=\"rId1\" />", { "expected to see a closing tag for: w:embedItalic" } },
    };
    for (auto const& test : cases)
        expect_written(test);
}

// Looks at the same attributes as parsed values. Just r:id counts as the reference: R:id, x:id and
// a bare id leave it empty. The font key is not checked for its form, so "not a guid" is given
// back unchanged.
TEST(EmbeddedFont, ReadsTheReferenceAndItsFlag)
{
    struct Case {
        char const* xml;
        Kind kind;
        char const* id;
        // An attribute that is there but empty gives an empty key, and a missing one gives
        // std::nullopt; the first and last cases tell the two apart.
        std::optional<std::string_view> key;
        // OnOff remembers which word was used, so "0" is State::Zero and "on" is State::On. "yes"
        // and an empty value are none of its words and give no value.
        std::optional<OnOff> subsetted;
    };
    Case const cases[] = {
        { "<w:embedRegular/>", Kind::EmbedRegular, "", std::nullopt, std::nullopt },
        { "<w:embedBold r:id=\"rId3\" w:subsetted=\"on\"/>", Kind::EmbedBold, "rId3", std::nullopt, OnOff(OnOff::State::On) },
        { "<w:embedItalic r:id=\"rId4\" w:fontKey=\"not a guid\" w:subsetted=\"0\"/>", Kind::EmbedItalic, "rId4", "not a guid", OnOff(OnOff::State::Zero) },
        { "<w:embedBoldItalic w:subsetted=\"yes\" R:id=\"rId5\" x:id=\"rId6\" id=\"rId7\"/>", Kind::EmbedBoldItalic, "", std::nullopt, std::nullopt },
        { "<w:embedRegular r:id=\"rId1\" w:fontKey=\"\" w:subsetted=\"\"/>", Kind::EmbedRegular, "rId1", "", std::nullopt },
    };
    for (auto const& c : cases) {
        auto result = read(c.xml);
        ASSERT_TRUE(result.root) << c.xml;
        // The kind is checked first, so that an element read as the wrong face type is reported as
        // such and not as a wrong id further down.
        ASSERT_EQ(result.root->kind(), c.kind) << c.xml;
        auto const* reference = reference_of(*result.root);
        ASSERT_NE(reference, nullptr) << c.xml;
        EXPECT_EQ(reference->id.text(), c.id) << c.xml;
        EXPECT_EQ(reference->font_key.value(), c.key) << c.xml;
        EXPECT_EQ(reference->subsetted.value(), c.subsetted) << c.xml;
    }
}

// The first input has its children out of schema order, so the output being cut off is the sorted
// one. The second is a face on its own, with its three typed attributes.
TEST(Font, StopsAtTheFirstSinkFailure)
{
    expect_stops_at_failure("<w:font w:name=\"X\"><w:embedBold r:id=\"rId2\"/><w:charset w:val=\"00\"/></w:font>");
    expect_stops_at_failure("<w:embedBold r:id=\"rId2\" w:fontKey=\"{A}\" w:subsetted=\"1\"/>");
}
