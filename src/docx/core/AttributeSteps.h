#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/Element.h"
#include "docx/core/ElementList.h"
#include "docx/core/SimpleTypes.h"
#include "docx/core/StartTag.h"

#include <optional>
#include <string>
#include <vector>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// Opaque shapes: every attribute kept as written, in order.
struct RawAttributesWithChildren {
    Attributes attributes;
    ElementList children;
};
struct RawAttributes {
    Attributes attributes;
};

RawAttributesWithChildren read_raw_attributes_with_children(StartTag const&, ElementReader&);
RawAttributes read_raw_attributes(StartTag const&, ElementReader&);
// Shapes that model no attribute. Whatever attributes a file has are still kept, so that
// they are written back (a namespace declaration on mc:AlternateContent, for one).
RawAttributesWithChildren read_no_attributes(StartTag const&, ElementReader&);

// The one-value shapes: `w:val` read into a typed value. The value as written and every
// other attribute are kept, so a value the reader cannot interpret is written back as read.
template<typename Value>
struct ValAttribute {
    // w:val as understood; nothing when absent or not accepted.
    std::optional<Value> val;
    // w:val exactly as written, when present.
    std::optional<std::string> raw_val;
    // Every attribute other than w:val, in source order.
    Attributes other;

    Value value_or(Value fallback) const { return val ? *val : fallback; }
};

ValAttribute<OnOff> read_on_off_val(StartTag const&, ElementReader&);
ValAttribute<std::string> read_string_val(StartTag const&, ElementReader&);
ValAttribute<int64_t> read_decimal_val(StartTag const&, ElementReader&);
ValAttribute<uint64_t> read_unsigned_val(StartTag const&, ElementReader&);
ValAttribute<uint32_t> read_measure_val(StartTag const&, ElementReader&);
ValAttribute<ST_Jc> read_jc_val(StartTag const&, ElementReader&);

// The value each one-value step gives when w:val is absent or not accepted.
OnOff on_off_or_unset(ValAttribute<OnOff> const&);
std::string string_or_empty(ValAttribute<std::string> const&);
ST_Jc jc_or_left(ValAttribute<ST_Jc> const&);

// Writes w:val (as read, or the text of a value set since) and the kept attributes.
template<typename Value>
void write_val_attributes(TextSink&, ValAttribute<Value> const&);

// Sets a new value; its text replaces the one read.
void set_val(ValAttribute<OnOff>&, OnOff);
void set_val(ValAttribute<std::string>&, std::string escaped);
void set_val(ValAttribute<int64_t>&, int64_t);
void set_val(ValAttribute<uint64_t>&, uint64_t);
void set_val(ValAttribute<uint32_t>&, uint32_t);
void set_val(ValAttribute<ST_Jc>&, ST_Jc);

}
