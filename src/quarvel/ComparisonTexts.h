#pragma once

#include <string>

namespace quarvel::app {

// The two texts of a quick comparison: the pump compares them when command::CompareTexts is
// asked for.
struct ComparisonTexts {
    std::string original;
    std::string modified;
};

}
