/*
 * Feeds a one-row attribute table to the shared leaf macro and builds page breaks.
 */
#include "docx/elements/run/Br.h"

#include "docx/elements/run/TypedAttributes.h"

namespace quarvel::docx {

#define QUARVEL_BR_ATTRIBUTES(X) X("w:type", type, read_word<ST_BrType>)

QUARVEL_DEFINE_TYPED_LEAF(Br, "w:br", QUARVEL_BR_ATTRIBUTES)

Br Br::page()
{
    Br br;
    br.type = word_attribute_of(ST_BrType::Page);
    return br;
}

}
