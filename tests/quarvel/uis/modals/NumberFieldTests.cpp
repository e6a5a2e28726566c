#include "quarvel/uis/modals/NumberField.h"

#include "platform/HeadlessToolkit.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

using namespace quarvel;
using app::NumberFormat;

namespace {

constexpr int64_t int32_max = std::numeric_limits<int32_t>::max();
constexpr int64_t int32_min = std::numeric_limits<int32_t>::min();
constexpr int64_t uint32_max = std::numeric_limits<uint32_t>::max();

struct ReadCase {
    char const* name;
    NumberFormat format;
    char const* text;
    std::optional<int64_t> stored;
};

}

TEST(NumberField, ReadsSignUnitsDecimalsSaturationAndJunk)
{
    auto const top = NumberFormat::signed_points_of_twips();
    auto const left = NumberFormat::points_of_twips();
    auto const paper = NumberFormat::twips();
    auto const size = NumberFormat::points_of_half_points();
    ReadCase const cases[] = {
        { "whole points", top, "72", 1440 },
        { "plus sign", top, "+5", 100 },
        { "minus on a signed side", top, "-5", -100 },
        { "minus on an unsigned side", left, "-5", std::nullopt },
        { "minus zero on an unsigned side", left, "-0", std::nullopt },
        { "a shown decimal reads back", top, "56.7", 1134 },
        { "decimal rounded to the twip", top, "72.5", 1450 },
        { "half a twip rounds away from zero", top, "-0.025", -1 },
        { "under half a twip", left, "0.024", 0 },
        { "leading point", left, ".5", 10 },
        { "trailing point", left, "5.", 100 },
        { "many decimals", left, "1.00000000000000000001", 20 },
        { "empty stores zero", top, "", 0 },
        { "empty keeps a size", size, "", std::nullopt },
        { "lone point", top, ".", std::nullopt },
        { "lone sign", top, "-", std::nullopt },
        { "letters", top, "12pt", std::nullopt },
        { "exponent", top, "1e3", std::nullopt },
        { "blank", top, " 5", std::nullopt },
        { "comma", top, "5,5", std::nullopt },
        { "two points", top, "1.2.3", std::nullopt },
        { "signed saturates above", top, "107374183", int32_max },
        { "signed fits below", top, "107374182", 2147483640 },
        { "signed saturates below", top, "-107374183", int32_min },
        { "signed beyond 32 bits", top, "2147483648", std::nullopt },
        { "signed smallest fits", top, "-2147483648", int32_min },
        { "unsigned saturates", left, "300000000", uint32_max },
        { "unsigned beyond 32 bits", left, "99999999999", std::nullopt },
        { "unsigned largest", left, "4294967295", uint32_max },
        { "twips as typed", paper, "12240", 12240 },
        { "twips rounded", paper, "12240.5", 12241 },
        { "half points", size, "10.5", 21 },
        { "quarter point rounds up", size, "10.25", 21 },
        { "size without minus", size, "-1", std::nullopt },
    };
    for (auto const& entry : cases)
        EXPECT_EQ(app::read_number_field(entry.text, entry.format), entry.stored) << entry.name;
}

TEST(NumberField, ShowsTheStoredValueInItsUnit)
{
    struct Case {
        int64_t stored;
        NumberFormat format;
        char const* shown;
    };
    Case const cases[] = {
        { 1440, NumberFormat::signed_points_of_twips(), "72" },
        { 1134, NumberFormat::signed_points_of_twips(), "56.7" },
        { -100, NumberFormat::signed_points_of_twips(), "-5" },
        { 0, NumberFormat::points_of_twips(), "0" },
        { 21, NumberFormat::points_of_half_points(), "10.5" },
        { 12240, NumberFormat::twips(), "12240" },
        { uint32_max, NumberFormat::twips(), "4294967295" },
    };
    for (auto const& entry : cases) {
        EXPECT_EQ(app::number_field_text(entry.stored, entry.format), entry.shown) << entry.stored;
        // What is shown reads back as the value.
        EXPECT_EQ(app::read_number_field(entry.shown, entry.format), entry.stored) << entry.shown;
    }
    // Values finer than hundredths of the unit show rounded.
    NumberFormat const lines { 240, app::NumberSign::Unsigned, app::EmptyText::KeepsValue, 0, int32_max };
    Case const rounded[] = {
        { 340, lines, "1.42" },
        { 276, lines, "1.15" },
        { 1, NumberFormat::points_of_twips(), "0.05" },
        { 17, NumberFormat::points_of_twips(), "0.85" },
        { -1, NumberFormat::signed_points_of_twips(), "-0.05" },
        { 1, lines, "0" },
    };
    for (auto const& entry : rounded)
        EXPECT_EQ(app::number_field_text(entry.stored, entry.format), entry.shown) << entry.stored;
}

TEST(NumberField, TypedTextIsStoredAtOnceAndJunkLeavesTheValue)
{
    quarvel::test::HeadlessToolkit toolkit;
    int32_t value = 1440;
    bool changed = false;
    auto draw = [&] {
        ImGui::Begin("fields");
        changed = app::number_field("##top", value, NumberFormat::signed_points_of_twips());
        ImGui::End();
    };
    toolkit.frame({ -1, -1 }, false, draw);
    ImGuiWindow* window = ImGui::FindWindowByName("fields");
    ASSERT_NE(window, nullptr);
    ImVec2 const field = ImVec2(window->ContentRegionRect.Min.x + 10, window->ContentRegionRect.Min.y + 5);
    toolkit.click(field, draw);

    auto type = [&](char const* text) {
        // Ctrl+A selects everything, then the text is typed over it.
        ImGuiIO& io = ImGui::GetIO();
        io.KeyMap[ImGuiKey_A] = 'A';
        io.KeyCtrl = true;
        io.KeysDown['A'] = true;
        toolkit.frame(field, false, draw);
        io.KeysDown['A'] = false;
        io.KeyCtrl = false;
        toolkit.frame(field, false, draw);
        io.AddInputCharactersUTF8(text);
        toolkit.frame(field, false, draw);
    };
    type("56.7");
    EXPECT_TRUE(changed);
    EXPECT_EQ(value, 1134);
    type("12pt");
    EXPECT_EQ(value, 1134);
}
