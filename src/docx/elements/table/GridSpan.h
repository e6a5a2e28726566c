#pragma once

#include "docx/core/AttributeSteps.h"
#include "docx/core/StartTag.h"
#include "stdx/ErrorOr.h"

#include <cstdint>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// The number of grid columns a cell spans (w:gridSpan), as the file says: layout clamps it.
struct GridSpan {
    ValAttribute<int64_t> val;

    static GridSpan make(int64_t columns);

    // w:val; 0 when absent or not a decimal number.
    int64_t value() const { return val.value_or(0); }

    static GridSpan read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> write(TextSink&) const;
};

}
