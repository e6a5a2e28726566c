#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/Kind.h"
#include "docx/core/StartTag.h"
#include "stdx/ErrorOr.h"

namespace quarvel::docx {

class ElementReader;
class TextSink;

// A settings element whose presence is all it says (w:forceUpgrade). Its attributes are kept
// as written; content, which it may not have, is passed over.
struct MarkerSetting {
    Attributes attributes;

protected:
    void read_start(StartTag const&, ElementReader&, Kind self);
    void read_rest(StartTag const&, ElementReader&, Kind self);
    stdx::ErrorOr<void> write_as(TextSink&, Kind self) const;
};

}
