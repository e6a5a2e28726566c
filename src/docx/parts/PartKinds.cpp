// The element table entries of the kinds this folder declares.

#include "docx/core/ElementOps.h"
#include "docx/parts/ContentTypes.h"
#include "docx/parts/Document.h"
#include "docx/parts/FontTable.h"
#include "docx/parts/PartRoot.h"
#include "docx/parts/Relationships.h"

namespace quarvel::docx {

// Each line expands the same macro for one record kind, from content types through document, notes
// and headers to relationships. A kind added to this folder takes a line here too.
QUARVEL_KIND_OPS(Types)
QUARVEL_KIND_OPS(Default)
QUARVEL_KIND_OPS(Override)
QUARVEL_KIND_OPS(Document)
QUARVEL_KIND_OPS(Body)
QUARVEL_KIND_OPS(Background)
QUARVEL_KIND_OPS(Fonts)
QUARVEL_KIND_OPS(Footnotes)
QUARVEL_KIND_OPS(Endnotes)
QUARVEL_KIND_OPS(Hdr)
QUARVEL_KIND_OPS(Ftr)
QUARVEL_KIND_OPS(Comments)
QUARVEL_KIND_OPS(Relationships)
QUARVEL_KIND_OPS(Relationship)

}
