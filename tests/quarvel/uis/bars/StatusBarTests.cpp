#include "cursor/CursorFormatting.h"
#include "quarvel/DocumentManager.h"
#include "docx/core/PartReader.h"
#include "quarvel/Palette.h"
#include "quarvel/uis/bars/StatusBar.h"
#include "translations/CurrentLocale.h"

#include <gtest/gtest.h>

using namespace quarvel;
using namespace quarvel::app;
using platform::Icon;
using Kind = StatusItem::Kind;

namespace {

docx::RPr parsed_rpr(std::string_view children)
{
    return docx::parse_fixed<docx::RPr>("<w:rPr>" + std::string(children) + "</w:rPr>");
}

docx::PPr parsed_ppr(std::string_view children)
{
    return docx::parse_fixed<docx::PPr>("<w:pPr>" + std::string(children) + "</w:pPr>");
}

// A focused document with one laid-out page slot (a PDF slot stands for any page).
struct Focused {
    Focused()
    {
        auto record = document::OpenDocument::blank();
        record.pdf_data.textured_pages.emplace_back();
        handle = document::DocumentHandle::make(std::move(record));
        manager.open_or_focus(handle);
    }
    app::DocumentManager manager;
    document::DocumentHandle handle;
};

std::vector<std::string> texts(std::vector<StatusItem> const& items)
{
    std::vector<std::string> out;
    for (auto const& item : items) {
        switch (item.kind) {
        case Kind::Separator:
            out.push_back("|");
            break;
        case Kind::Icon:
            out.push_back("icon " + std::to_string(unsigned(platform::icon_code_point(*item.icon))));
            break;
        case Kind::Notice:
            out.push_back("notice " + item.text);
            break;
        case Kind::Label:
            out.push_back(item.text);
            break;
        }
    }
    return out;
}

}

TEST(StatusBar, Labels)
{
    translations::set_current_locale("en");
    struct ZoomCase {
        float zoom;
        char const* label;
    };
    for (auto const& c : { ZoomCase { 0.9f, " 90%" }, { 1.0f, "100%" }, { 1.25f, "125%" }, { 0.6999999f, " 70%" }, { 0.05f, "  5%" }, { 4.0f, "400%" } })
        EXPECT_EQ(status::zoom_label(c.zoom), c.label) << c.zoom;

    struct SizeCase {
        char const* rpr;
        uint64_t points;
        char const* label;
    };
    for (auto const& c : { SizeCase { "<w:sz w:val=\"21\"/>", 10, " 10 pt" }, { "<w:sz w:val=\"24\"/>", 12, " 12 pt" }, { "<w:sz w:val=\"3276\"/>", 1638, "1638 pt" }, { "<w:b/>", 0, "  0 pt" } }) {
        auto properties = parsed_rpr(c.rpr);
        EXPECT_EQ(status::font_size_points(&properties), c.points) << c.rpr;
        EXPECT_EQ(status::font_size_label(c.points), c.label) << c.rpr;
    }
    EXPECT_EQ(status::font_size_points(nullptr), 0u);

    EXPECT_EQ(status::page_label(0), "1 page");
    EXPECT_EQ(status::page_label(1), "1 page");
    EXPECT_EQ(status::page_label(2), "2 pages");

    struct AlignCase {
        docx::ST_Jc jc;
        Icon icon;
    };
    for (auto const& c : { AlignCase { docx::ST_Jc::Center, Icon::AlignCenter }, { docx::ST_Jc::Both, Icon::AlignJustify }, { docx::ST_Jc::End, Icon::AlignRight }, { docx::ST_Jc::Right, Icon::AlignRight }, { docx::ST_Jc::Distribute, Icon::AlignLeft }, { docx::ST_Jc::Start, Icon::AlignLeft }, { docx::ST_Jc::ThaiDistribute, Icon::AlignLeft }, { docx::ST_Jc::NumTab, Icon::AlignLeft } })
        EXPECT_EQ(status::alignment_icon(c.jc), c.icon) << int(c.jc);
    EXPECT_EQ(platform::icon_code_point(Icon::AlignLeft), U'\uE236');
}

TEST(StatusBar, NoDocumentShowsOnlyTheNewestErrorInRed)
{
    app::DocumentManager manager;
    cursor::CursorFormatting formatting;
    EXPECT_TRUE(StatusBar::items(manager, formatting, {}).empty());
    std::vector<std::string> errors { "first", "second" };
    auto items = StatusBar::items(manager, formatting, errors);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, "second");
    EXPECT_EQ(items[0].color, Palette::red);
}

TEST(StatusBar, StyleIndicatorsFollowTheToggles)
{
    translations::set_current_locale("en");
    Focused focused;
    struct Case {
        char const* rpr;
        stdx::Color bold, italic, strike, underline;
    };
    auto const grey = Palette::grey;
    auto const blue = Palette::accent;
    auto const yellow = platform::opaque(0xE2C06E);
    Case const cases[] = {
        { "<w:b w:val=\"0\"/>", grey, grey, grey, grey },
        { "<w:b/>", blue, grey, grey, grey },
        { "<w:b w:val=\"off\"/><w:i w:val=\"true\"/>", grey, blue, grey, grey },
        { "<w:strike/>", grey, grey, yellow, grey },
        { "<w:u w:val=\"none\"/>", grey, grey, grey, grey },
        { "<w:u w:val=\"double\"/>", grey, grey, grey, blue },
    };
    for (auto const& c : cases) {
        cursor::CursorFormatting formatting;
        formatting.run = parsed_rpr(c.rpr);
        auto items = StatusBar::items(focused.manager, formatting, {});
        // Zoom, separator, then the four indicators.
        ASSERT_GE(items.size(), 6u);
        EXPECT_EQ(items[2].color, c.bold) << c.rpr;
        EXPECT_EQ(items[3].color, c.italic) << c.rpr;
        EXPECT_EQ(items[4].color, c.strike) << c.rpr;
        EXPECT_EQ(items[5].color, c.underline) << c.rpr;
        EXPECT_EQ(items[2].tooltip, "Bold");
    }
    // Without run properties all four are grey.
    auto items = StatusBar::items(focused.manager, {}, {});
    for (size_t i = 2; i < 6; ++i)
        EXPECT_EQ(items[i].color, grey);
}

TEST(StatusBar, RowsInOrder)
{
    translations::set_current_locale("en");
    Focused focused;
    cursor::CursorFormatting formatting;
    formatting.run = parsed_rpr("<w:sz w:val=\"21\"/>");
    formatting.paragraph = parsed_ppr("<w:jc w:val=\"distribute\"/>");
    focused.handle.write()->zoom = 0.9f;

    // Not laid out yet (no statistics), not read-only: the closing separator only.
    using V = std::vector<std::string>;
    auto const head = V { " 90%", "|", "icon 57910", "|", "icon 57912", "icon 57919", "icon 57926", "icon 57929", "|", " 10 pt", "|" };
    auto expect = [&](V tail) {
        V all = head;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    EXPECT_EQ(texts(StatusBar::items(focused.manager, formatting, {})), expect({ "|" }));

    // Counted: two separators follow the word count when the document is not read-only.
    focused.handle.write()->statistics = document::DocumentStatistics { .pages = 2, .words = 345 };
    EXPECT_EQ(texts(StatusBar::items(focused.manager, formatting, {})), expect({ "2 pages", "|", "345 words", "|", "|" }));

    // A legacy document: the compatibility notice with its hover text; a PDF: read-only, none.
    focused.handle.write()->read_only = true;
    auto items = StatusBar::items(focused.manager, formatting, {});
    EXPECT_EQ(texts(items), expect({ "2 pages", "|", "345 words", "|", "notice Readonly Compability Mode", "|" }));
    EXPECT_TRUE(items[items.size() - 2].tooltip.has_value());
    // A PDF's text has no formatting: no indicators, no size.
    focused.handle.write()->is_pdf = true;
    items = StatusBar::items(focused.manager, formatting, std::vector<std::string> { "boom" });
    EXPECT_EQ(texts(items), (V { " 90%", "|", "2 pages", "|", "345 words", "|", "notice Readonly", "|", "boom" }));
    EXPECT_FALSE(items[items.size() - 3].tooltip.has_value());

    // Without pages nothing of the document group shows.
    focused.handle.write()->pdf_data.textured_pages.clear();
    EXPECT_EQ(texts(StatusBar::items(focused.manager, formatting, {})), (V { " 90%", "|" }));

    // A document whose size at the caret is not known shows no "0 pt".
    focused.handle.write()->is_pdf = false;
    formatting.run = parsed_rpr("<w:b/>");
    auto const sizeless = texts(StatusBar::items(focused.manager, formatting, {}));
    EXPECT_EQ(std::count(sizeless.begin(), sizeless.end(), "  0 pt"), 0);
    EXPECT_EQ(std::count(sizeless.begin(), sizeless.end(), "icon 57910"), 1);
}
