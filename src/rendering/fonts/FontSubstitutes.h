#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quarvel::rendering {

// The families that stand in for a font a machine lacks, best first, as the system's font
// configuration (fontconfig) orders them: the metric-compatible face (Liberation Serif for
// Times New Roman, Carlito for Calibri, Caladea for Cambria...), then faces of the same kind
// (serif, sans, mono), then the configuration's defaults. Names are in lower case; the list
// depends on the configuration only, never on the fonts installed. Answers are remembered for
// the program's run; without a configuration the list is empty.
class FontSubstitutes {
public:
    static std::vector<std::string> const& of(std::string_view lower_name);
};

}
