#pragma once

#include "docx/core/TypedRecord.h"

#include <string_view>

namespace quarvel::docx {

// A piece of a run's text (w:t), held plain: references resolved on reading, the text
// escaped on writing.
struct T {
    // xml:space as written (escaped); absent when the tag has none.
    Typed<Text> space;
    // Every other attribute, in order.
    KeptAttributes attributes;
    Text text;
    // Set and read by the layout engine; never read from or written to a file.
    bool marked { false };

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("xml:space", self.space);
    }

    // A text from a plain string, without attributes.
    static T from_text(std::string_view text);

    static T read_attributes(StartTag const& tag, ElementReader& reader)
    {
        T record;
        read_fields(tag, reader, record);
        return record;
    }
    // Every piece of character data (CDATA sections included) joined in order; a nested
    // element is passed over whole.
    void read(StartTag const&, ElementReader&);
    // xml:space as held, or "preserve" when none is held and the text starts or ends with
    // white space; the text escaped, characters that XML cannot hold dropped.
    stdx::ErrorOr<void> write(TextSink&) const;

    bool operator==(T const&) const = default;
};

}
