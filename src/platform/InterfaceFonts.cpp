#include "platform/InterfaceFonts.h"

#include "platform/EmbeddedFonts.h"
#include "platform/Icon.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <imgui.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace quarvel::platform {

namespace {

// Latin with its extensions, Greek and Cyrillic (every interface language), general punctuation,
// currency and letter-like symbols.
constexpr ImWchar text_ranges[] = {
    0x0020, 0x024F,
    0x0370, 0x03FF,
    0x0400, 0x052F,
    0x1E00, 0x1EFF,
    0x2000, 0x206F,
    0x20A0, 0x20CF,
    0x2100, 0x214F,
    0,
};

// Arrows and mathematical operators (texts of the assistant's tools hold "→", "≤"),
// taken from a font of their own: the text font has none of them.
constexpr ImWchar symbol_ranges[] = {
    0x2190, 0x21FF,
    0x2200, 0x22FF,
    0,
};

std::vector<ImWchar> const& icon_ranges()
{
    static std::vector<ImWchar> const ranges = [] {
        std::vector<ImWchar> list;
#define ICON(name, code_point)                           \
    list.push_back(static_cast<ImWchar>(code_point)); \
    list.push_back(static_cast<ImWchar>(code_point));
#include "platform/Icons.def"
#undef ICON
        list.push_back(0);
        return list;
    }();
    return ranges;
}

ImFont* add_font(ImFontAtlas& atlas, std::span<unsigned char const> data, float pixels, ImWchar const* ranges, bool merge)
{
    ImFontConfig config;
    // The atlas must not free the program's own bytes.
    config.FontDataOwnedByAtlas = false;
    config.MergeMode = merge;
    config.OversampleH = 2;
    config.OversampleV = 1;
    return atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(data.data()), static_cast<int>(data.size()), pixels, &config, ranges);
}

// The whole pages inside `bytes`; the pages at either end may hold other data.
void let_pages_go(std::span<unsigned char const> bytes)
{
    auto const page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    auto const start = (reinterpret_cast<uintptr_t>(bytes.data()) + page - 1) & ~(page - 1);
    auto const end = (reinterpret_cast<uintptr_t>(bytes.data()) + bytes.size()) & ~(page - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
}

}

void InterfaceFonts::let_file_pages_go()
{
    for (auto bytes : { embedded::noto_sans_regular(), embedded::noto_sans_math(), embedded::material_icons() })
        let_pages_go(bytes);
}

void InterfaceFonts::build(ImFontAtlas& atlas, float pixels_per_point)
{
    for (size_t index = 0; index < sizes.size(); ++index) {
        float pixels = std::round(sizes[index] * pixels_per_point);
        m_fonts[index] = add_font(atlas, embedded::noto_sans_regular(), pixels, text_ranges, false);
        add_font(atlas, embedded::noto_sans_math(), pixels, symbol_ranges, true);
        add_font(atlas, embedded::material_icons(), pixels, icon_ranges().data(), true);
    }
}

ImFont* InterfaceFonts::font(float points) const
{
    size_t best = 0;
    for (size_t index = 1; index < sizes.size(); ++index) {
        if (std::fabs(sizes[index] - points) < std::fabs(sizes[best] - points))
            best = index;
    }
    return m_fonts[best];
}

ImFont* InterfaceFonts::font(TextStyle style) const
{
    switch (style) {
    case TextStyle::Body:
        return font(body_size);
    case TextStyle::Button:
        return font(button_size);
    case TextStyle::Heading:
        return font(heading_size);
    }
    return font(body_size);
}

ImVec2 text_size(ImFont* font, float points, std::string_view text)
{
    return font->CalcTextSizeA(points, FLT_MAX, 0, text.data(), text.data() + text.size());
}

}
