#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/StartTag.h"
#include "docx/core/WordTypes.h"
#include "stdx/ErrorOr.h"

#include <optional>
#include <string_view>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// A table measure: w:w and w:type (w:tblW, w:tblInd, w:tcW, the cell margin sides). Every
// attribute is kept as written and in order, so a width that does not read ("50%" under
// dxa, "abc") or a missing w:type comes back as it was; the values layout needs are also
// held understood. Edits go through the setters.
class TableWidth {
public:
    TableWidth() = default;

    // A width set by an edit: w:w and w:type written anew.
    static TableWidth make(float w, ST_TblWidth type);

    // The attribute step shared by every width element.
    static TableWidth read_attributes(StartTag const&, ElementReader&);

    // w:w in the unit's terms: twentieths of a point for dxa (universal measures such as
    // "1in" converted), fiftieths of a percent for pct ("50%" gives 2500); 0 when absent or
    // not a number.
    float w() const { return m_w; }
    bool has_w() const;
    // w:type; when absent, pct for a percentage and dxa otherwise, as the standard reads a
    // missing unit; auto for a word that is not a unit.
    ST_TblWidth type() const { return m_type; }
    bool has_type() const;

    // Every attribute, as written and in source order.
    Attributes const& attributes() const { return m_attributes; }

    void set(float w, ST_TblWidth type);


private:
    void understand();

    Attributes m_attributes;
    float m_w { 0 };
    ST_TblWidth m_type { ST_TblWidth::Dxa };
};

}
