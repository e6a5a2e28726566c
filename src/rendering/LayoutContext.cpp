/*
 * Builds the shared layout state, either with a device and the system's fonts or with the built-in
 * fonts alone, and changes its fonts afterwards. Both builders list the families last, since they
 * are derived from the fonts found before.
 */
#include "rendering/LayoutContext.h"

#include "rendering/fonts/GlyphAtlas.h"
#include "rendering/fonts/SystemFontScan.h"
#include "stdx/StartupMarks.h"

namespace quarvel::rendering {

LayoutContext LayoutContext::start(Device& device, std::vector<std::string> const& font_directories)
{
    LayoutContext context;
    context.atlas_texture = device.create_texture("quarvel_font_texture", AtlasImageDelta { true, 0, 0, 0, 0, {} });
    context.atlas_rebuilt_at = monotonic_now();
    context.font_registry.library = FontLibrary::startup();
    stdx::startup_mark("font library started");
    context.font_registry.system_fonts = SystemFontScan::build(font_directories);
    context.font_registry.system_families = SystemFontScan::families(context.font_registry.system_fonts);
    stdx::startup_mark("system fonts scanned");
    return context;
}

LayoutContext LayoutContext::with_builtin_fonts()
{
    LayoutContext context;
    SystemFontScan::add_builtin_fonts(context.font_registry.system_fonts);
    context.font_registry.system_families = SystemFontScan::families(context.font_registry.system_fonts);
    return context;
}

bool LayoutContext::release_unowned_fonts()
{
    // When nothing went, the flag stays as it was, so the font sets are not dropped for nothing.
    if (!font_registry.release_unowned_fonts())
        return false;
    fonts_changed = true;
    return true;
}

void LayoutContext::register_font(std::string const& name, FontBytes bytes)
{
    font_registry.register_font(name, std::move(bytes));
    fonts_changed = true;
}

std::shared_ptr<FontSetSlot> LayoutContext::font_set(uint16_t key) const
{
    // Looked up with find, so that asking for an unknown key gives null and adds no empty slot.
    auto found = font_sets.find(key);
    return found == font_sets.end() ? nullptr : found->second;
}

}
