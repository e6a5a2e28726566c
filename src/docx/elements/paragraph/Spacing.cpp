/*
 * Ties each attribute of w:spacing to its field and reader, for the closing macro to define the
 * leaf.
 */
#include "docx/elements/paragraph/Spacing.h"

#include "docx/elements/run/TypedAttributes.h"

namespace quarvel::docx {

// Space before and after uses the unsigned reader, w:line the signed one. The line value is read
// the same way under each rule, so its user must look at line_rule to know the unit.
#define QUARVEL_SPACING_ATTRIBUTES(X)                                 \
    X("w:before", before, read_unsigned_twips)                        \
    X("w:beforeLines", before_lines, read_unsigned)                   \
    X("w:beforeAutospacing", before_autospacing, read_on_off)         \
    X("w:after", after, read_unsigned_twips)                          \
    X("w:afterLines", after_lines, read_unsigned)                     \
    X("w:afterAutospacing", after_autospacing, read_on_off)           \
    X("w:line", line, read_signed_twips)                              \
    X("w:lineRule", line_rule, read_word<ST_LineSpacingRule>)

QUARVEL_DEFINE_TYPED_LEAF(Spacing, "w:spacing", QUARVEL_SPACING_ATTRIBUTES)

}
