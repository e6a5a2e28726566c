#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quarvel::rendering {

// Where a body block numbered over the whole document stands: its section and its place there.
struct BodyPosition {
    size_t section { 0 };
    size_t offset { 0 };
};

// For framed and shaped sections alike (each with its `body`).
template<typename Sections>
std::optional<BodyPosition> body_position(Sections const& sections, uint64_t index)
{
    for (size_t section = 0; section < sections.size(); ++section) {
        if (index < sections[section].body.size())
            return BodyPosition { section, static_cast<size_t>(index) };
        index -= sections[section].body.size();
    }
    return std::nullopt;
}

// The block itself; null past the last one.
template<typename Sections>
auto body_at(Sections& sections, uint64_t index) -> decltype(&sections[0].body[0])
{
    auto position = body_position(sections, index);
    return position ? &sections[position->section].body[position->offset] : nullptr;
}

}
