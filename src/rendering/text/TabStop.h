#pragma once

#include <cstdint>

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

}
