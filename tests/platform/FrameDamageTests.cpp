#include "platform/FrameDamage.h"

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <vector>

using quarvel::platform::DamageRect;
using quarvel::platform::FrameDamage;
using quarvel::platform::TextureChange;

namespace {

ImTextureID const sheet_texture = reinterpret_cast<ImTextureID>(uintptr_t(7));

// A frame of 640 x 480 points drawn by `paint` on one draw list.
class DrawnFrame {
public:
    explicit DrawnFrame(std::function<void(ImDrawList&)> const& paint, float scale = 1, ImVec2 size = ImVec2(640, 480))
        : m_list(&m_shared)
    {
        m_shared.ClipRectFullscreen = ImVec4(0, 0, size.x, size.y);
        m_list._ResetForNewFrame();
        m_list.PushClipRect(ImVec2(0, 0), size);
        m_list.PushTextureID(nullptr);
        paint(m_list);
        m_lists[0] = &m_list;
        m_data.Valid = true;
        m_data.CmdLists = m_lists;
        m_data.CmdListsCount = 1;
        m_data.DisplayPos = ImVec2(0, 0);
        m_data.DisplaySize = size;
        m_data.FramebufferScale = ImVec2(scale, scale);
    }
    ImDrawData const& data() const { return m_data; }

private:
    ImDrawListSharedData m_shared;
    ImDrawList m_list;
    ImDrawList* m_lists[1] {};
    ImDrawData m_data;
};

// Forty lines of text as bars 12 points high, the one at `changed` in another colour.
void page_lines(ImDrawList& list, int changed)
{
    list.AddRectFilled(ImVec2(40, 20), ImVec2(600, 460), IM_COL32(255, 255, 255, 255));
    for (int line = 0; line < 40; ++line) {
        float const top = 24 + float(line) * 10.5f;
        list.AddRectFilled(ImVec2(60, top), ImVec2(580, top + 8), line == changed ? IM_COL32(200, 0, 0, 255) : IM_COL32(0, 0, 0, 255));
    }
}

bool covers(std::vector<DamageRect> const& rects, float x0, float y0, float x1, float y1)
{
    // Every pixel of the area lies in some rectangle (checked on a grid of 1 pixel).
    for (int y = int(y0); y < int(y1); ++y) {
        for (int x = int(x0); x < int(x1); ++x) {
            bool inside = std::any_of(rects.begin(), rects.end(), [&](DamageRect const& r) { return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1; });
            if (!inside)
                return false;
        }
    }
    return true;
}

int64_t area(std::vector<DamageRect> const& rects)
{
    int64_t total = 0;
    for (auto const& rect : rects)
        total += int64_t(rect.width()) * rect.height();
    return total;
}

}

// The first frame is drawn whole, the same frame again not at all, and a frame that changed one
// line is drawn again over that line's tiles only.
TEST(FrameDamage, AFrameIsDrawnAgainOnlyWhereItChanged)
{
    FrameDamage damage;
    EXPECT_EQ(damage.update(DrawnFrame([](ImDrawList& list) { page_lines(list, -1); }).data(), {}), (std::vector<DamageRect> { { 0, 0, 640, 480 } }));
    EXPECT_TRUE(damage.update(DrawnFrame([](ImDrawList& list) { page_lines(list, -1); }).data(), {}).empty());

    struct Case {
        int line;
    };
    for (Case const c : { Case { 0 }, Case { 17 }, Case { 39 } }) {
        SCOPED_TRACE(c.line);
        auto const parts = damage.update(DrawnFrame([&](ImDrawList& list) { page_lines(list, c.line); }).data(), {});
        float const top = 24 + float(c.line) * 10.5f;
        ASSERT_FALSE(parts.empty());
        EXPECT_TRUE(covers(parts, 60, top, 580, top + 8)) << "the changed line is drawn again";
        // One row of tiles, two where the line crosses a tile's edge.
        EXPECT_LE(area(parts), int64_t(640) * 2 * FrameDamage::tile_side);
        for (auto const& part : parts)
            EXPECT_TRUE(part.y1 > top && part.y0 < top + 8) << "a part away from the line: " << part.y0 << "-" << part.y1;
        // Back as it was: the same tiles again.
        EXPECT_EQ(damage.update(DrawnFrame([](ImDrawList& list) { page_lines(list, -1); }).data(), {}), parts);
    }
}

// Order counts: two overlapping rectangles drawn the other way round differ where they overlap,
// and only there.
TEST(FrameDamage, TheOrderOfOverlappingShapesCounts)
{
    auto draw = [](bool red_first) {
        return DrawnFrame([=](ImDrawList& list) {
            ImVec2 const red[2] { ImVec2(100, 100), ImVec2(200, 200) };
            ImVec2 const blue[2] { ImVec2(150, 150), ImVec2(300, 300) };
            auto const& first = red_first ? red : blue;
            auto const& second = red_first ? blue : red;
            list.AddRectFilled(first[0], first[1], red_first ? IM_COL32(255, 0, 0, 255) : IM_COL32(0, 0, 255, 255));
            list.AddRectFilled(second[0], second[1], red_first ? IM_COL32(0, 0, 255, 255) : IM_COL32(255, 0, 0, 255));
        });
    };
    FrameDamage damage;
    (void)damage.update(draw(true).data(), {});
    auto const parts = damage.update(draw(false).data(), {});
    EXPECT_TRUE(covers(parts, 150, 150, 200, 200));
    for (auto const& part : parts)
        EXPECT_TRUE(part.x1 > 100 && part.x0 < 300 && part.y1 > 100 && part.y0 < 300);
}

// A texture drawn as a quad whose texels changed in a band: the band's place on the screen is
// drawn again, not the whole quad; a texture changed whole, the whole quad.
TEST(FrameDamage, ChangedTexelsAreDrawnAgainWhereTheyAreShown)
{
    auto sheet = [] {
        return DrawnFrame([](ImDrawList& list) {
            list.AddRectFilled(ImVec2(0, 0), ImVec2(640, 480), IM_COL32(40, 40, 40, 255));
            list.AddImage(sheet_texture, ImVec2(100, 40), ImVec2(500, 440));
        });
    };
    FrameDamage damage;
    (void)damage.update(sheet().data(), {});
    // Texels 100 to 120 of 400 rows (the quad shows the texture one to one).
    TextureChange const band { .texture = sheet_texture, .whole = false, .u0 = 0.25f, .v0 = 0.25f, .u1 = 0.5f, .v1 = 0.3f };
    auto const parts = damage.update(sheet().data(), { band });
    ASSERT_FALSE(parts.empty());
    EXPECT_TRUE(covers(parts, 200, 140, 300, 160));
    for (auto const& part : parts)
        EXPECT_TRUE(part.x1 > 199 && part.x0 < 301 && part.y1 > 139 && part.y0 < 161) << part.x0 << "," << part.y0 << " " << part.x1 << "," << part.y1;
    TextureChange const all { .texture = sheet_texture };
    EXPECT_TRUE(covers(damage.update(sheet().data(), { all }), 100, 40, 500, 440));
    // Another texture's change touches nothing here.
    TextureChange const other { .texture = reinterpret_cast<ImTextureID>(uintptr_t(8)) };
    EXPECT_TRUE(damage.update(sheet().data(), { other }).empty());
    // Every texture changed (a null one stands for all): the whole frame.
    EXPECT_EQ(damage.update(sheet().data(), { TextureChange { .texture = nullptr } }), (std::vector<DamageRect> { { 0, 0, 640, 480 } }));
}

// What cannot be drawn in parts is drawn whole: a new size, a scale or corner of part pixels,
// a draw callback. Many scattered changes come as a few rectangles that hold them all.
TEST(FrameDamage, WhatCannotBeComparedIsDrawnWhole)
{
    auto lines = [](int changed, float scale = 1, ImVec2 size = ImVec2(640, 480)) { return DrawnFrame([=](ImDrawList& list) { page_lines(list, changed); }, scale, size); };
    FrameDamage damage;
    (void)damage.update(lines(-1).data(), {});
    EXPECT_EQ(damage.update(lines(-1, 1, ImVec2(700, 480)).data(), {}), (std::vector<DamageRect> { { 0, 0, 700, 480 } }));
    EXPECT_EQ(damage.update(lines(-1, 2, ImVec2(700, 480)).data(), {}), (std::vector<DamageRect> { { 0, 0, 1400, 960 } }));
    EXPECT_TRUE(damage.update(lines(-1, 2, ImVec2(700, 480)).data(), {}).empty()) << "a whole scale compares";
    EXPECT_EQ(damage.update(lines(-1, 1.5f, ImVec2(700, 480)).data(), {}), (std::vector<DamageRect> { { 0, 0, 1050, 720 } }));
    EXPECT_EQ(damage.update(lines(-1, 1.5f, ImVec2(700, 480)).data(), {}), (std::vector<DamageRect> { { 0, 0, 1050, 720 } })) << "a part scale never compares";

    DrawnFrame with_callback([](ImDrawList& list) {
        page_lines(list, -1);
        list.AddCallback([](ImDrawList const*, ImDrawCmd const*) {}, nullptr);
    });
    (void)damage.update(lines(-1).data(), {});
    EXPECT_EQ(damage.update(with_callback.data(), {}), (std::vector<DamageRect> { { 0, 0, 640, 480 } }));

    // Scattered squares: at most `most_rects` parts, holding every change.
    auto squares = [](bool changed) {
        return DrawnFrame([=](ImDrawList& list) {
            for (int i = 0; i < 30; ++i) {
                float const x = float((i * 97) % 600), y = float((i * 53) % 440);
                list.AddRectFilled(ImVec2(x, y), ImVec2(x + 6, y + 6), changed && i % 2 == 0 ? IM_COL32(255, 0, 0, 255) : IM_COL32(0, 0, 0, 255));
            }
        });
    };
    (void)damage.update(squares(false).data(), {});
    auto const parts = damage.update(squares(true).data(), {});
    EXPECT_LE(parts.size(), FrameDamage::most_rects);
    for (int i = 0; i < 30; i += 2) {
        float const x = float((i * 97) % 600), y = float((i * 53) % 440);
        EXPECT_TRUE(covers(parts, x, y, x + 6, y + 6)) << "square " << i;
    }
}
