#pragma once

#include "rendering/shaping/ShapedSection.h"
#include "rendering/typesetting/PageLayout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::rendering {

// How block ids show in a dump: as they are, or numbered 1, 2, ... in the order the dump
// meets them (ids differ from run to run; their identities do not).
enum class DumpIds : uint8_t {
    AsTheyAre,
    InOrderMet,
};

// Text dumps of the shaped stage and of rendered pages, for golden tests and for comparing
// two layouts: each node or block with its kind, block id and rectangle (to 0.01 unit), lines
// with their text, and the notes and comments hung on lines or placed on pages.
class LayoutDump {
public:
    static std::string dump(std::vector<ShapedSection> const&, DumpIds = DumpIds::InOrderMet);
    static std::string dump_nodes(std::vector<LayoutNode> const&, DumpIds = DumpIds::InOrderMet);
    static std::string dump(std::vector<PageLayout> const&, DumpIds = DumpIds::InOrderMet);
};

// The text of a line: every glyph of its row but the empty markers (which stand for no
// character), in order.
std::string line_text(ShapedLine const&);

}
