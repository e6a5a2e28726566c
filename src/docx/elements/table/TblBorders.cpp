/*
 * Fixes the order that places a table's border sides, with left/right and start/end both listed.
 */
#include "docx/elements/table/TblBorders.h"

namespace quarvel::docx {

static constexpr std::string_view side_names[] = {
    "w:top", "w:left", "w:start", "w:bottom", "w:right", "w:end", "w:insideH", "w:insideV",
};

constinit SchemaOrder const TblBorders::order { side_names };

}
