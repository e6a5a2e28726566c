#pragma once

#include "rendering/text/LaidOutText.h"

#include <cstdint>
#include <vector>

namespace quarvel::rendering {

// A paragraph's ST_Jc value, in this order.
enum class Justification : uint8_t {
    Start = 0,
    Center = 1,
    End = 2,
    Both = 3,
    MediumKashida = 4,
    Distribute = 5,
    NumTab = 6,
    HighKashida = 7,
    LowKashida = 8,
    ThaiDistribute = 9,
    Left = 10,
    Right = 11,
};

// Horizontal alignment and vertical placement of the rows of a text.
class RowPlacement {
public:
    // Moves each row to its alignment anchor: right rows end at 0, centred rows straddle 0, the
    // others start at 0; with `Both` and a finite wrap width every row but the job's last is
    // stretched to the wrap width. `Left` leaves the rows as built.
    static void align_rows(std::vector<TextRow>& rows, TextLayoutJob const& job, Justification justification, float pixels_per_point);

    // Stacks the rows from y 0 down and gives every glyph its baseline; returns the total height.
    static float place_rows(std::vector<TextRow>& rows);
};

}
