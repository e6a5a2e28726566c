#pragma once

#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

// A run's reference to a note by w:id (w:footnoteReference, w:endnoteReference): whether a
// mark of the run's own follows typed; every other attribute kept as read, the id read from
// them.
template<typename Record>
struct NoteReference : IdLeaf<Record> {
    // A word other than the six is written back as read.
    Typed<OnOff> custom_mark_follows;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:customMarkFollows", self.custom_mark_follows);
    }
};

struct FootnoteReference final : NoteReference<FootnoteReference> { };
struct EndnoteReference final : NoteReference<EndnoteReference> { };

}
