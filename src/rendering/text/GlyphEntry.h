#pragma once

#include <cstdint>

namespace quarvel::rendering {

// Where a glyph image lies in the glyph atlas.
struct AtlasRect {
    float offset_x { 0 }; // layout units from the pen position on the baseline to the image's
    float offset_y { 0 }; // top-left corner; y grows downward
    float width { 0 };    // layout units
    float height { 0 };
    uint16_t min_x { 0 }; // texel of the top-left corner
    uint16_t min_y { 0 };
    uint16_t max_x { 0 }; // one past the bottom-right corner
    uint16_t max_y { 0 };

    bool has_image() const { return min_x != max_x || min_y != max_y; }

    bool operator==(AtlasRect const&) const = default;
};

struct GlyphEntry {
    AtlasRect rect;
    float advance { 0 };   // layout units
    uint16_t glyph_id { 0 };
    // The atlas holds the image smaller than it is shown (a glyph past the atlas's largest
    // size): a painter that can draws it at its size (`SizedFace::render_at_size`).
    bool stretched { false };

    bool operator==(GlyphEntry const&) const = default;
};

}
