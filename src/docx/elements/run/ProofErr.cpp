/*
 * Feeds the leaf macro a table whose single row types w:type.
 */
#include "docx/elements/run/ProofErr.h"

#include "docx/elements/run/TypedAttributes.h"

namespace quarvel::docx {

#define QUARVEL_PROOF_ERR_ATTRIBUTES(X) X("w:type", type, read_word<ST_ProofErr>)

QUARVEL_DEFINE_TYPED_LEAF(ProofErr, "w:proofErr", QUARVEL_PROOF_ERR_ATTRIBUTES)

}
