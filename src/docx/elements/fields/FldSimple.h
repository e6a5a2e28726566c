#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

// A simple field (w:fldSimple): its instruction in w:instr and its current result as runs.
// The instruction, lock and dirty flag typed; every other attribute and every child kept as
// read.
struct FldSimple final : TypedContainer<FldSimple> {
    // As stored (escaped).
    Typed<Text> instr;
    Typed<OnOff> fld_lock;
    Typed<OnOff> dirty;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:instr", self.instr);
        visit("w:fldLock", self.fld_lock);
        visit("w:dirty", self.dirty);
    }
};

}
