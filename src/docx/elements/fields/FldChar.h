#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

// A complex field's begin, separate or end character (w:fldChar): its kind, lock and dirty
// flag typed; every other attribute and every child (form field data, numbering change) kept
// as read.
struct FldChar final : TypedContainer<FldChar> {
    // A word other than the three is written back as read.
    Typed<ST_FldCharType> fld_char_type;
    Typed<OnOff> fld_lock;
    Typed<OnOff> dirty;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:fldCharType", self.fld_char_type);
        visit("w:fldLock", self.fld_lock);
        visit("w:dirty", self.dirty);
    }

    // The character's kind: begin without w:fldCharType or for a word other than the three.
    ST_FldCharType char_type() const { return fld_char_type.value_or(ST_FldCharType::Begin); }
};

}
