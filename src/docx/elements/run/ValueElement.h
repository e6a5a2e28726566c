#pragma once

#include "docx/core/AttributeSteps.h"
#include "docx/core/StartTag.h"
#include "stdx/ErrorOr.h"

#include <string_view>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// The one-value leaves (toggles, w:pStyle, w:jc, w:sz, w:u, w:color, ...): w:val read into a
// typed value, the text as written and every other attribute kept, so that what a reader
// cannot interpret is written back as read. Universal measures in a size ("12pt") are
// converted for layout and kept as written.
template<typename Value>
ValAttribute<Value> read_value(StartTag const&, ElementReader&);
template<>
ValAttribute<OnOff> read_value(StartTag const&, ElementReader&);
template<>
ValAttribute<std::string> read_value(StartTag const&, ElementReader&);
template<>
ValAttribute<ST_Jc> read_value(StartTag const&, ElementReader&);
template<>
ValAttribute<uint64_t> read_value(StartTag const&, ElementReader&);
template<>
ValAttribute<uint32_t> read_value(StartTag const&, ElementReader&);
template<>
ValAttribute<ST_VerticalAlignRun> read_value(StartTag const&, ElementReader&);
template<>
ValAttribute<ST_HighlightColor> read_value(StartTag const&, ElementReader&);
template<>
ValAttribute<ST_Underline> read_value(StartTag const&, ElementReader&);
template<>
ValAttribute<HexColor> read_value(StartTag const&, ElementReader&);

// "<name", w:val as held (when present), the other attributes, " />".
template<typename Value>
stdx::ErrorOr<void> write_value_element(TextSink&, std::string_view name, ValAttribute<Value> const&);

// Whether a toggle switches its property on: without w:val it does; a word of the standard
// says so itself; any other spelling of off ("False", "OFF") is off, anything else on.
bool toggle_is_on(ValAttribute<OnOff> const&);

void set_val(ValAttribute<HexColor>&, HexColor);

}
