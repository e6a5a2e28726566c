#pragma once

#include "cursor/CursorFixture.h"
#include "document/OpenDocument.h"
#include "quarvel/annotator/DefinitionPopup.h"
#include "pictures/Pictures.h"
#include "rendering/DocumentLayout.h"
#include "rendering/LayoutContext.h"
#include "rendering/LayoutPackage.h"
#include "support/FakeTextures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace quarvel::annotator::test {

// A document record laid out with the built-in fonts, as the frame loop would lay it out.
// Glyphs go into the atlas in the order they are first met: a golden dump of texture
// coordinates takes a context of its own.
inline document::OpenDocument laid_out(docx::Docx model, std::string path = "fixture.docx", rendering::LayoutContext* own_context = nullptr)
{
    auto record = document::OpenDocument::from_docx(std::move(path), std::move(model));
    if (!record.layout)
        record.layout.emplace();
    static rendering::LayoutContext shared = rendering::LayoutContext::with_builtin_fonts();
    rendering::LayoutContext& context = own_context ? *own_context : shared;
    rendering::LayoutPackage::update_until_paginated(context, *record.layout, record.docx, record.canvas, 2048);
    return record;
}

// A paragraph of one run of `text`.
inline std::string paragraph(std::string_view text)
{
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + std::string(text) + "</w:t></w:r></w:p>";
}

// A body of `count` paragraphs, each a numbered sentence long enough to wrap once.
inline std::string paragraphs_xml(size_t count)
{
    std::string body;
    for (size_t i = 0; i < count; ++i)
        body += "<w:p><w:r><w:t>Paragraph " + std::to_string(i) + " says what the parties agreed on the terms of sale and delivery.</w:t></w:r></w:p>";
    return body;
}

// Compares a dump with tests/quarvel/annotator/golden/<name>.txt; QUARVEL_UPDATE_GOLDEN=1 writes
// the file anew instead.
inline void expect_golden(std::string const& name, std::string const& dump)
{
    auto path = std::filesystem::path(QUARVEL_SOURCE_DIR) / "tests" / "quarvel" / "annotator" / "golden" / (name + ".txt");
    if (std::getenv("QUARVEL_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << dump;
        return;
    }
    std::string expected = quarvel::test::read_file(path);
    ASSERT_FALSE(expected.empty()) << "missing " << path;
    EXPECT_EQ(dump, expected) << name;
}

using quarvel::test::FakeTextures;
using quarvel::test::png_bytes;

// A definition popup window that draws nothing: it records what it was given and answers
// with its rectangle (none: not shown) and the clicks set for it.
class FakeWindow final : public PopupWindow {
public:
    explicit FakeWindow(std::optional<Rect> rect)
        : rect(rect)
    {
    }
    std::optional<Rect> draw(Vec2 anchor, PopupContent const& content, PopupClicks& clicks) override
    {
        ++draws;
        last_anchor = anchor;
        last_content = content;
        clicks = next_clicks;
        return rect;
    }
    std::optional<Rect> rect;
    int draws { 0 };
    Vec2 last_anchor {};
    PopupContent last_content;
    PopupClicks next_clicks;
};

}
