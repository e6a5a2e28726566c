#pragma once

#include "docx/core/AttributeSteps.h"
#include "docx/core/StartTag.h"
#include "stdx/ErrorOr.h"

#include <string>
#include <string_view>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// The table style a table uses (w:tblStyle).
struct TblStyle {
    // w:val and every other attribute, as written.
    ValAttribute<std::string> val;

    // `escaped_id` in the escaped form of a file.
    static TblStyle make(std::string escaped_id);

    // The style id as written (escaped form); empty when w:val is absent.
    std::string_view style_id() const;

    static TblStyle read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> write(TextSink&) const;
};

}
