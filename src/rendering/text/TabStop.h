#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

namespace quarvel::rendering {

// Where the text after a tab stands against its stop: starting there, centred on it, ending
// there, or with its decimal point there.
enum class TabAlignment : uint8_t {
    Start,
    Centre,
    End,
    Decimal,
};

// What fills the room a tab takes.
enum class TabLeader : uint8_t {
    None,
    Dot,
    Hyphen,
    Underscore,
    Heavy,
    MiddleDot,
};

// A tab stop: its position from the start of the paragraph's rows (the line origin), in
// layout units.
struct TabStop {
    float position { 0 };
    TabAlignment alignment { TabAlignment::Start };
    TabLeader leader { TabLeader::None };

    bool operator==(TabStop const&) const = default;
};

// A paragraph's tab stops, read as a list; held once for the paragraphs whose stops are the
// same list (a copy shares it).
class TabStops {
public:
    TabStops() = default;
    TabStops(std::vector<TabStop> stops)
        : m_stops(stops.empty() ? nullptr : std::make_shared<std::vector<TabStop> const>(std::move(stops)))
    {
    }
    TabStops(std::initializer_list<TabStop> stops)
        : TabStops(std::vector<TabStop>(stops))
    {
    }

    std::span<TabStop const> view() const { return m_stops ? std::span<TabStop const>(*m_stops) : std::span<TabStop const>(); }
    operator std::span<TabStop const>() const { return view(); }
    TabStop const* begin() const { return view().data(); }
    TabStop const* end() const { return view().data() + size(); }
    size_t size() const { return m_stops ? m_stops->size() : 0; }
    bool empty() const { return size() == 0; }
    TabStop const& operator[](size_t index) const { return (*m_stops)[index]; }
    TabStop const& back() const { return m_stops->back(); }
    // The list held, none when empty: one per distinct list where the lists are shared.
    std::vector<TabStop> const* shared() const { return m_stops.get(); }

    bool operator==(TabStops const& other) const { return m_stops == other.m_stops || std::equal(begin(), end(), other.begin(), other.end()); }

private:
    std::shared_ptr<std::vector<TabStop> const> m_stops;
};

}
