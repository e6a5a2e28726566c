#pragma once

#include "rendering/framing/Framed.h"

#include <string>

namespace quarvel::rendering {

// A text dump of the framed stage for golden tests: each section's geometry, headers, footers,
// separators and body; each block with its edges; each paragraph with its indents, spacing,
// tab stops and segments (text, byte ranges and formats, objects), its notes and comments.
// Block ids, which change from run to run, are left out.
class FramedDump {
public:
    static std::string dump(FramedDocument const&);
    static std::string dump(std::vector<FramedSection> const&, bool even_and_odd_headers);
    static std::string dump_blocks(std::vector<FramedBlock> const&);
    static std::string dump_format(RunFormat const&);
};

}
