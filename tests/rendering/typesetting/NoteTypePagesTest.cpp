// A footnote's w:type decides whether it is a note of the text, laid out under the reference
// on its page, or one of the separators the page draws above its notes.
#include "rendering/LayoutDump.h"
#include "rendering/framing/FramingFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// The text of the notes of the text on a page (the separators left out), one per bracket.
std::string page_note_texts(PaginatedPage const& page)
{
    std::string texts;
    for (auto const& note : page.footnotes) {
        if (note.separator)
            continue;
        std::string text;
        for (auto const& node : note.nodes)
            node.for_each_line([&](ShapedLine const& line) { text += line_text(line); });
        texts += "[" + text + "]";
    }
    return texts;
}

}

TEST(NoteTypePages, ANoteOfATypeNoWordNamesIsLaidOutAsANoteOfTheText)
{
    struct Case {
        char const* type_attribute;
        bool on_the_page;
    };
    Case const cases[] = {
        { "", true },
        { " w:type=\"normal\"", true },
        { " w:type=\"bogus\"", true },
        { " w:type=\"Separator\"", true },
        { " w:type=\"\"", true },
        { " w:type=\"separator\"", false },
        { " w:type=\"continuationSeparator\"", false },
        { " w:type=\"continuationNotice\"", false },
    };
    for (auto const& c : cases) {
        PackageParts parts;
        parts.body = "<w:p><w:r><w:t>Clause one.</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>";
        parts.footnotes = std::string("<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>")
            + "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/></w:r></w:p></w:footnote>"
            + "<w:footnote" + c.type_attribute + " w:id=\"1\"><w:p><w:r><w:t>Delivery is at the site.</w:t></w:r></w:p></w:footnote>";
        PaginatedPackage laid(parts);
        ASSERT_EQ(laid.pages().size(), 1u) << c.type_attribute;
        std::string const notes = page_note_texts(laid.pages().at(0));
        if (c.on_the_page)
            EXPECT_NE(notes.find("Delivery is at the site."), std::string::npos) << c.type_attribute << ": " << notes;
        else
            EXPECT_EQ(notes, "") << c.type_attribute;
    }
}
