#include "docx/elements/section_details/PgBorders.h"

namespace quarvel::docx {

static constexpr std::string_view side_names[] = { "w:top", "w:left", "w:bottom", "w:right" };

constinit SchemaOrder const PgBorders::order { side_names };

}
