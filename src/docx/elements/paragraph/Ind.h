/*
 * Holds the indentation of a paragraph as it was given, one typed field for each attribute, and
 * lists the fields by XML name for generic code to visit. Nothing here works out an effective
 * indent.
 */
#pragma once

#include "docx/core/Measures.h"
#include "docx/core/TypedRecord.h"

namespace quarvel::docx {

// The indentation of a paragraph (w:ind): lengths in twentieths of a point (universal
// measures converted), the `_chars` values in hundredths of a character width.
struct Ind final : TypedLeaf<Ind> {
    // The start/end pair is kept apart from left/right, and neither is filled in from the other.
    Typed<SignedTwipsMeasure> start;
    Typed<int64_t> start_chars;
    Typed<SignedTwipsMeasure> end;
    Typed<int64_t> end_chars;
    Typed<SignedTwipsMeasure> left;
    Typed<int64_t> left_chars;
    Typed<SignedTwipsMeasure> right;
    Typed<int64_t> right_chars;
    // Hanging and first-line indents can both be present; choosing between them is left to the
    // user of the record.
    Typed<SignedTwipsMeasure> hanging;
    Typed<int64_t> hanging_chars;
    Typed<SignedTwipsMeasure> first_line;
    Typed<int64_t> first_line_chars;

    // Self is deduced, so the same list serves const and changeable records.
    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:start", self.start);
        visit("w:startChars", self.start_chars);
        visit("w:end", self.end);
        visit("w:endChars", self.end_chars);
        visit("w:left", self.left);
        visit("w:leftChars", self.left_chars);
        visit("w:right", self.right);
        visit("w:rightChars", self.right_chars);
        visit("w:hanging", self.hanging);
        visit("w:hangingChars", self.hanging_chars);
        visit("w:firstLine", self.first_line);
        visit("w:firstLineChars", self.first_line_chars);
    }

    // Compares the base and then field by field, so the same length under w:left and under w:start
    // does not make two records equal.
    bool operator==(Ind const&) const = default;
};

}
