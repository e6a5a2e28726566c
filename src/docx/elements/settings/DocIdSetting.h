#pragma once

#include "docx/core/AttributeSteps.h"
#include "docx/core/Kind.h"
#include "docx/core/StartTag.h"
#include "stdx/ErrorOr.h"

#include <string>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// w14:docId and w15:docId: the document id in the val attribute of the element's own prefix
// (w14:val, w15:val), held as text exactly as written; every other attribute is kept.
struct DocIdSetting {
    // `raw_val` is the id as written (not parsed: any width, any case); `other` the rest.
    ValAttribute<std::string> val;

protected:
    void read_start(StartTag const&, ElementReader&, Kind self);
    void read_rest(StartTag const&, ElementReader&, Kind self);
    stdx::ErrorOr<void> write_as(TextSink&, Kind self) const;
};

}
