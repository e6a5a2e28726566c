#pragma once

#include <optional>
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
    // The family the font configuration chooses among the machine's fonts for text of
    // `language` (a tag it knows: "zh-cn", "ja", "ko") set in `lower_name`: the face it matches
    // when that one covers the language, else its choice of a serif face for the language;
    // none when no font covers it. In lower case; remembered for the program's run.
    static std::optional<std::string> for_language(std::string_view lower_name, std::string_view language);
};

}
