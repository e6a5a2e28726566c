#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/SimpleTypes.h"
#include "docx/core/StartTag.h"
#include "stdx/ErrorOr.h"

#include <optional>
#include <string_view>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// One border side (w:top, w:insideH, ... of a table, cell, paragraph or page border set).
// Every attribute is kept as written and in order; the ones layout needs are also held
// understood. Edits go through the setters, which keep both in step.
class BorderSide {
public:
    BorderSide() = default;

    // The attribute step shared by every border side.
    static BorderSide read_attributes(StartTag const&, ElementReader&);

    // w:val; single when absent or not a border word (the text stays as written).
    ST_Border val() const { return m_val; }
    // w:color; auto when absent or not a colour.
    HexColor color() const { return m_color; }
    // w:sz in eighths of a point; nothing when absent, 0 when not a plain number.
    std::optional<uint32_t> sz() const { return m_sz; }
    // w:space in points; nothing when absent or not a plain number.
    std::optional<uint32_t> space() const;

    // Every attribute, as written and in source order.
    Attributes const& attributes() const { return m_attributes; }
    std::optional<std::string_view> attribute(std::string_view name) const;

    void set_val(ST_Border);
    void set_color(HexColor);
    void set_sz(uint32_t);
    // Any other attribute; `stored_value` in escaped form.
    void set_attribute(std::string_view name, std::string_view stored_value);


private:
    void understand(std::string_view name, std::string_view value);

    Attributes m_attributes;
    ST_Border m_val { ST_Border::Single };
    HexColor m_color {};
    std::optional<uint32_t> m_sz;
};

}
