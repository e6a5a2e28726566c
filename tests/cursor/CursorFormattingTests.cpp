/*
 * Checks what cursor_formatting reports for a caret: the run, paragraph and section properties in
 * effect there, and the list of styles. The tests build the same small document through
 * styled_document, place a caret with body_at and look for property elements by kind, so a
 * property set directly and one that comes from a style pass the same check. The last test takes a
 * caret whose path names no paragraph.
 */
#include "cursor/CursorFormatting.h"

#include "CursorFixture.h"
#include "docx/core/PartReader.h"

#include <gtest/gtest.h>

namespace quarvel::cursor {

using test::body_at;

namespace {

docx::Docx styled_document()
{
    // Paragraph 0 is empty with italic on its mark, paragraph 1 has an underlined run and a struck
    // one, and paragraph 2 has a run without properties of its own. Paragraphs 0 and 2 name
    // Heading1, so bold can reach them only through that style.
    auto document = quarvel::cursor::test::make_document(
        "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/><w:rPr><w:i/></w:rPr></w:pPr></w:p>"
        "<w:p><w:r><w:rPr><w:u w:val=\"single\"/></w:rPr><w:t>ab</w:t></w:r><w:r><w:rPr><w:strike/></w:rPr><w:t>cd</w:t></w:r></w:p>"
        "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>heading</w:t></w:r></w:p>");
    document.styles.add_style(docx::parse_fixed<docx::Style>(
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:rPr><w:b/></w:rPr></w:style>"));
    // A character style, which the list of paragraph styles has to leave out.
    document.styles.add_style(docx::parse_fixed<docx::Style>("<w:style w:type=\"character\" w:styleId=\"Strong\"><w:name w:val=\"Strong\"/></w:style>"));
    return document;
}

// False both when there are no properties at all and when they lack the kind, so a check for
// absence also passes on an empty optional. The value of the element is not looked at.
bool has(std::optional<docx::RPr> const& properties, docx::Kind kind)
{
    return properties && docx::last_child(properties->children, kind);
}

}

TEST(CursorFormatting, ThePropertiesInEffectBeforeTheCaret)
{
    using docx::Kind;
    struct Case {
        char const* name;
        Cursor at;
        std::vector<Kind> present;
        std::vector<Kind> absent;
    };
    std::vector<Case> const cases {
        // An empty paragraph: its mark, with what its style gives.
        { "empty paragraph", body_at({ 0 }, 0), { Kind::I, Kind::B }, {} },
        // After the last character of a run: that run, not the next.
        { "end of a run", body_at({ 1 }, 2), { Kind::U }, { Kind::Strike } },
        { "inside the next run", body_at({ 1 }, 3), { Kind::Strike }, { Kind::U } },
        // No character before the caret: the paragraph mark's properties.
        { "start of a paragraph", body_at({ 1 }, 0), {}, { Kind::U, Kind::Strike } },
        // Bold only through the paragraph style.
        { "styled run", body_at({ 2 }, 3), { Kind::B }, { Kind::I } },
    };
    auto const document = styled_document();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto formatting = cursor_formatting(c.at, document);
        for (Kind kind : c.present)
            EXPECT_TRUE(has(formatting.run, kind)) << docx::kind_xml_name(kind);
        for (Kind kind : c.absent)
            EXPECT_FALSE(has(formatting.run, kind)) << docx::kind_xml_name(kind);
        EXPECT_TRUE(formatting.paragraph);
        EXPECT_TRUE(formatting.section);
    }
}

TEST(CursorFormatting, ParagraphStylesAndTheParagraphsOwnProperties)
{
    auto const document = styled_document();
    auto formatting = cursor_formatting(body_at({ 2 }, 1), document);
    ASSERT_TRUE(formatting.paragraph);
    EXPECT_TRUE(formatting.paragraph->p_style());
    // What the style gives the paragraph is read as in effect.
    EXPECT_TRUE(docx::last_child(formatting.paragraph->children, docx::Kind::Jc));
    std::vector<std::string> styles;
    for (auto const& style : formatting.styles)
        styles.push_back(std::string(style.id()));
    // Paragraph styles only, in the order of the styles part.
    EXPECT_NE(std::find(styles.begin(), styles.end(), "Heading1"), styles.end());
    EXPECT_EQ(std::find(styles.begin(), styles.end(), "Strong"), styles.end());
}

TEST(CursorFormatting, APathThatLeadsNowhereGivesNoParagraph)
{
    auto const document = styled_document();
    // The document has three paragraphs, so index 9 finds none; the section is still reported.
    auto formatting = cursor_formatting(body_at({ 9 }, 0), document);
    EXPECT_FALSE(formatting.paragraph);
    EXPECT_FALSE(formatting.run);
    EXPECT_TRUE(formatting.section);
    auto copy = formatting.clone();
    EXPECT_EQ(copy.styles.size(), formatting.styles.size());
}

}
