#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/StartTag.h"

#include <cstdint>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// One column of a table grid (w:gridCol). A plain w:w is held as its number alone, so a
// grid costs no allocation per column; anything more is kept as written.
class GridColumn {
public:
    GridColumn() = default;

    static GridColumn make(uint32_t w);
    static GridColumn read_attributes(StartTag const&, ElementReader&);

    // w:w in twentieths of a point (a universal measure converted); 0 when absent or not a
    // measure.
    uint32_t w() const { return m_w; }
    void set_w(uint32_t);

    // Every attribute, as written.
    Attributes attributes() const;
    void write_attributes(TextSink&) const;

private:
    uint32_t m_w { 0 };
    // Set when the column holds anything but a plain w:w (nothing at all included): then
    // `m_attributes` holds every attribute as written.
    bool m_as_written { false };
    Attributes m_attributes;
};

}
