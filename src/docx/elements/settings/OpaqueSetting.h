#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/Element.h"
#include "docx/core/ElementWriter.h"
#include "docx/core/Kind.h"
#include "docx/core/StartTag.h"
#include "stdx/ErrorOr.h"

#include <string_view>
#include <vector>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// A settings element kept whole without interpretation: every attribute as written, every
// child element in order (known names as their kinds, any other as a generic element).
struct OpaqueSetting {
    Attributes attributes;
    std::vector<Element> children;

protected:
    void read_start(StartTag const&, ElementReader&, Kind self);
    void read_rest(StartTag const&, ElementReader&, Kind self);
    stdx::ErrorOr<void> write_as(TextSink&, Kind self) const;
};

}
