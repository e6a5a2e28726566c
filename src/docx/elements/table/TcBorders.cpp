/*
 * Lists the border sides in the order that set_side and read pass to BorderSet.
 */
#include "docx/elements/table/TcBorders.h"

namespace quarvel::docx {

static constexpr std::string_view side_names[] = {
    "w:top", "w:left", "w:start", "w:bottom", "w:right", "w:end", "w:insideH", "w:insideV", "w:tl2br", "w:tr2bl",
};

constinit SchemaOrder const TcBorders::order { side_names };

}
