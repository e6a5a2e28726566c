#pragma once

#include "rendering/Device.h"
#include "rendering/MonotonicTime.h"
#include "rendering/fonts/FontRegistry.h"
#include "rendering/fonts/FontSetSlot.h"
#include "rendering/text/CoverageCurve.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace quarvel::rendering {

// What the application keeps for the layout of all documents: the fonts, the font sets per
// density and the atlas texture.
struct LayoutContext {
    FontRegistry font_registry;
    // 1 / (base_scale * zoom), written by every layout update.
    float points_per_unit { 0.8f };
    // Set when a font is registered; the next FontSet::prepare_frame drops every font set.
    bool fonts_changed { false };
    TextureId atlas_texture { 0 };
    // The last upload of an atlas whose glyphs moved (another atlas, or one that overflowed);
    // texts shaped before it are shaped again.
    MonotonicTime atlas_rebuilt_at {};
    // The serial of the atlas last uploaded into `atlas_texture`.
    uint64_t uploaded_atlas { 0 };
    std::unordered_map<uint16_t, std::shared_ptr<FontSetSlot>> font_sets;
    // Layout units per point at zoom 1.
    float base_scale { 1.25f };
    bool show_formatting_marks { false };
    // Threads that shape long lists of blocks; 0 for the machine's cores (at most eight).
    size_t shaping_threads { 0 };
    // The display mode of the frame's layout, handed in by the application from its settings:
    // the automatic text colour and the coverage curve of the glyph atlas follow it.
    DarkMode dark_mode { DarkMode::Off };
    std::array<float, 2> page_stack_extent {};

    // Start-up: the 0 x 0 atlas texture "quarvel_font_texture", the time, the start-up font
    // library and the index of the fonts below `font_directories` and the built-in ones.
    static LayoutContext start(Device& device, std::vector<std::string> const& font_directories);
    // No device and no system fonts: the built-in stand-ins are the only fonts to load, so
    // that layout comes out the same on every machine (tests, benchmarks, fuzzing).
    static LayoutContext with_builtin_fonts();

    // Registers a font under `name` and marks the fonts changed.
    void register_font(std::string const& name, FontBytes bytes);
    // Takes out the embedded faces no document holds any more and marks the fonts changed, so
    // that the next frame's font sets are made without them; true when one went.
    bool release_unowned_fonts();

    // The slot of a density key; nothing when the frame has not prepared it.
    std::shared_ptr<FontSetSlot> font_set(uint16_t key) const;
};

}
