#include "rendering/RenderingFixtures.h"
#include "rendering/DocumentLayout.h"
#include "rendering/framing/FramingFixture.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// The glyphs of the first line of the page's body.
std::vector<LayoutGlyph> first_line_glyphs(PageLayout const& page)
{
    for (auto const& block : page.body) {
        for (auto const& child : block.children) {
            if (child.kind == LayoutBlockKind::Line)
                return child.glyphs;
        }
    }
    return {};
}

}

TEST(ContinuedCharacter, ACharacterUpperCasedAsSeveralMarksTheLaterGlyphs)
{
    struct Case {
        char const* text;
        char const* properties;
        // Per glyph: C for a character of its own, + for one continuing the one before.
        char const* glyphs;
    };
    Case const cases[] = {
        { "Straße", "<w:caps/>", "CCCCC+C" },
        { "ßß", "<w:caps/>", "C+C+" },
        { "Straße", "", "CCCCCC" },
        { "abc", "<w:caps/>", "CCC" },
    };
    for (auto const& c : cases) {
        PackageParts parts;
        parts.body = run_paragraph(c.text, c.properties);
        auto document = open_package(parts);
        LayoutContext context = builtin_font_context();
        DocumentLayout layout;
        PageCollector canvas;
        LayoutPackage::update_until_paginated(context, layout, document, canvas, 1024);
        ASSERT_FALSE(canvas.pages.empty()) << c.text;
        std::string shown;
        for (auto const& glyph : first_line_glyphs(*canvas.pages.front()->layout())) {
            if (glyph.kind == 0)
                shown += glyph.continues_character ? '+' : 'C';
        }
        EXPECT_EQ(shown, c.glyphs) << c.text << " " << c.properties;
    }
}
