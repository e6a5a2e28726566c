#pragma once

#include "docx/core/Element.h"

#include <span>
#include <variant>
#include <vector>

namespace quarvel::docx {

// One step of a depth-first walk.
struct WalkStep {
    enum class Type : uint8_t {
        Ascend,  // the child list opened by the matching Descend is finished
        Descend, // the walk goes through the child list of the element just visited
        Visit,
    };
    Type type;
    Element const* element { nullptr }; // for Visit
};

// Depth-first walk over a list of elements and every child list below it: each element is
// visited before its subtree; a container's child list is wrapped in Descend and Ascend.
class Descendants {
public:
    explicit Descendants(std::span<Element const> list);

    // The next step, or nothing once the walk has ended (and every call after).
    std::optional<WalkStep> next();

private:
    struct Level {
        std::span<Element const> list;
        size_t next { 0 };
    };
    std::vector<Level> m_levels;
    // A child list waiting for its Descend.
    std::optional<std::span<Element const>> m_pending;
};

}
