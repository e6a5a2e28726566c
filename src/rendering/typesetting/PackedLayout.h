#pragma once

#include "rendering/typesetting/PageLayout.h"

#include <cstdint>
#include <optional>
#include <vector>

// A page's blocks and glyphs packed into bytes: a page that is kept for a long time (a PDF
// page's text) takes a fraction of its laid-out size, and is unpacked when it is read.
namespace quarvel::rendering {

class PackedLayout {
public:
    // The page packed; nothing for a page with notes, a header or a footer, which stay as
    // they are.
    static std::optional<PackedLayout> pack(PageLayout const&);
    // The page exactly as it was packed.
    PageLayout unpack() const;
    size_t size() const { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
};

}
