#pragma once

#include "docx/core/StartTag.h"
#include "docx/elements/run/AttributeValue.h"
#include "docx/core/KeptAttributes.h"
#include "stdx/ErrorOr.h"

#include <optional>
#include <string>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// The fonts of a run (w:rFonts): a font name per class of characters (as written, escaped),
// the theme font of each class and the hint. Where a class has a theme font, it wins over
// the name.
struct RFonts {
    OptionalAttribute<ST_Hint> hint;
    std::optional<std::string> ascii;
    std::optional<std::string> h_ansi;
    std::optional<std::string> east_asia;
    std::optional<std::string> cs;
    OptionalAttribute<ST_Theme> ascii_theme;
    OptionalAttribute<ST_Theme> h_ansi_theme;
    OptionalAttribute<ST_Theme> east_asia_theme;
    OptionalAttribute<ST_Theme> cs_theme;
    // Every other attribute, in order.
    KeptAttributes attributes;

    // The same fonts with another ascii name (stored escaped).
    RFonts with_ascii(std::string name) const;

    static RFonts read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    // The attributes in the order above, then the others; always an empty element.
    stdx::ErrorOr<void> write(TextSink&) const;

    bool operator==(RFonts const&) const = default;
};

}
