/*
 * Ties the three attributes of a tab stop to their fields: two are read as words, the position as
 * a signed length.
 */
#include "docx/elements/paragraph/Tab.h"

#include "docx/elements/run/TypedAttributes.h"

namespace quarvel::docx {

#define QUARVEL_TAB_ATTRIBUTES(X)                   \
    X("w:val", val, read_word<ST_TabJc>)            \
    X("w:leader", leader, read_word<ST_TabTlc>)     \
    X("w:pos", pos, read_signed_twips)

QUARVEL_DEFINE_TYPED_LEAF(Tab, "w:tab", QUARVEL_TAB_ATTRIBUTES)

}
