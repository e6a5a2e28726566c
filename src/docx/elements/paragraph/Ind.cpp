/*
 * Ties each attribute of w:ind to its field and its reader in one list, which the closing macro
 * takes to define the leaf.
 */
#include "docx/elements/paragraph/Ind.h"

#include "docx/elements/run/TypedAttributes.h"

namespace quarvel::docx {

// Lengths use the signed reader, the character counts the decimal one. The names, fields and order
// match fields() in the header, so an attribute added here needs a line there too.
#define QUARVEL_IND_ATTRIBUTES(X)                        \
    X("w:start", start, read_signed_twips)               \
    X("w:startChars", start_chars, read_decimal)         \
    X("w:end", end, read_signed_twips)                   \
    X("w:endChars", end_chars, read_decimal)             \
    X("w:left", left, read_signed_twips)                 \
    X("w:leftChars", left_chars, read_decimal)           \
    X("w:right", right, read_signed_twips)               \
    X("w:rightChars", right_chars, read_decimal)         \
    X("w:hanging", hanging, read_signed_twips)           \
    X("w:hangingChars", hanging_chars, read_decimal)     \
    X("w:firstLine", first_line, read_signed_twips)      \
    X("w:firstLineChars", first_line_chars, read_decimal)

QUARVEL_DEFINE_TYPED_LEAF(Ind, "w:ind", QUARVEL_IND_ATTRIBUTES)

}
