#pragma once

#include "docx/elements/run/RoundTripCase.h"
#include "docx/core/Typed.h"

#include <span>
#include <vector>

namespace quarvel::docx::test {

// The kinds of a list of children, in order.
inline std::vector<Kind> kinds_of(std::span<Element const> children)
{
    std::vector<Kind> kinds;
    for (auto const& child : children)
        kinds.push_back(child.kind());
    return kinds;
}

// A toggle read from `xml` and whether it switches its property on.
struct ToggleCase {
    char const* xml;
    bool on;
};

template<typename Record>
void expect_toggles(std::vector<ToggleCase> const& cases)
{
    for (auto const& c : cases) {
        auto result = read(c.xml);
        auto const* toggle = root_as<Record>(result);
        ASSERT_TRUE(toggle) << c.xml;
        EXPECT_EQ(toggle_is_on(toggle->val), c.on) << c.xml;
    }
}

}
