#pragma once

#include <string>

namespace quarvel::app {

// The two texts of a quick comparison: the pump compares them once `requested` is set.
struct ComparisonTexts {
    std::string original;
    std::string modified;
    bool requested { false };
};

}
