#include "platform/EmbeddedFonts.h"
#include "platform/HeadlessToolkit.h"
#include "platform/Icon.h"

#include <cmath>
#include <cstdint>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <span>
#include <unistd.h>

using namespace quarvel::platform;

TEST(InterfaceFonts, EmbeddedFilesAreFonts)
{
    for (auto data : { embedded::noto_sans_regular(), embedded::noto_sans_math(), embedded::material_icons() }) {
        ASSERT_GT(data.size(), 12u);
        // TrueType outlines begin with the version 1.0 tag.
        EXPECT_EQ(data[0], 0x00);
        EXPECT_EQ(data[1], 0x01);
        EXPECT_EQ(data[2], 0x00);
        EXPECT_EQ(data[3], 0x00);
    }
}

TEST(InterfaceFonts, EverySizeHasTextAndEveryIcon)
{
    quarvel::test::HeadlessToolkit toolkit;
    for (float size : InterfaceFonts::sizes) {
        ImFont* font = toolkit.fonts.font(size);
        ASSERT_NE(font, nullptr) << size;
        EXPECT_FLOAT_EQ(font->FontSize, std::round(size)) << size;
        // Arrows and operators, as tool results write them, come from the symbol font.
        for (char32_t c : { U'A', U'é', U'Ж', U'Ω', U'ệ', U'€', U'→', U'←', U'⇒', U'↔', U'≤', U'≥', U'≠', U'−' })
            EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr) << size << " U+" << std::hex << static_cast<unsigned>(c);
#define ICON(name, code_point) \
    EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(code_point)), nullptr) << size << " " #name;
#include "platform/Icons.def"
#undef ICON
    }
}

TEST(InterfaceFonts, TextStylesAndNearestSizes)
{
    quarvel::test::HeadlessToolkit toolkit;
    EXPECT_EQ(toolkit.fonts.font(TextStyle::Body), toolkit.fonts.font(12.5f));
    EXPECT_EQ(toolkit.fonts.font(TextStyle::Button), toolkit.fonts.font(12.5f));
    EXPECT_EQ(toolkit.fonts.font(TextStyle::Heading), toolkit.fonts.font(28.0f));
    EXPECT_EQ(toolkit.fonts.font(19.0f), toolkit.fonts.font(18.0f));
    EXPECT_EQ(toolkit.fonts.font(100.0f), toolkit.fonts.font(28.0f));
    // The body font is the toolkit's default.
    EXPECT_EQ(ImGui::GetIO().Fonts->Fonts[0], toolkit.fonts.font(TextStyle::Body));
}

TEST(Icon, TextIsTheGlyphInUtf8)
{
    EXPECT_EQ(icon_code_point(Icon::Close), U'\uE5CD');
    EXPECT_EQ(icon_text(Icon::Close), "\xEE\x97\x8D");
    EXPECT_EQ(icon_code_point(Icon::Placeholder), U'\uE14F');
}

namespace {

// Pages of `bytes` mapped into this process, as /proc/self/pagemap tells.
size_t resident_pages(std::span<unsigned char const> bytes)
{
    auto const page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    int const pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (pagemap < 0)
        return 0;
    size_t count = 0;
    for (uintptr_t at = reinterpret_cast<uintptr_t>(bytes.data()) & ~(page - 1); at < reinterpret_cast<uintptr_t>(bytes.data()) + bytes.size(); at += page) {
        uint64_t entry = 0;
        if (pread(pagemap, &entry, sizeof entry, static_cast<off_t>(at / page * sizeof entry)) == sizeof entry && entry >> 63)
            ++count;
    }
    close(pagemap);
    return count;
}

uint64_t sum_of(std::span<unsigned char const> bytes)
{
    uint64_t sum = 0;
    for (unsigned char byte : bytes)
        sum = sum * 31 + byte;
    return sum;
}

}

TEST(InterfaceFonts, FilePagesGoAndComeBackWithTheSameBytes)
{
    auto const page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    for (auto data : { embedded::noto_sans_regular(), embedded::noto_sans_math(), embedded::material_icons() }) {
        uint64_t const sum = sum_of(data);
        ASSERT_GE(resident_pages(data), data.size() / page) << "read whole, every page is in";
        InterfaceFonts::let_file_pages_go();
        // The pages at either end may hold other data and stay.
        EXPECT_LE(resident_pages(data), 2u);
        EXPECT_EQ(sum_of(data), sum);
        EXPECT_GE(resident_pages(data), data.size() / page) << "read again, the pages are back";
    }
}
