#pragma once

// Every record type of the element model.

#include "docx/core/GenericElement.h"
#include "docx/parts/ContentTypes.h"
#include "docx/parts/Document.h"
#include "docx/parts/PartRoot.h"
#include "docx/parts/Relationships.h"

namespace quarvel::docx {

// Kinds whose typed records are not built yet: read and written whole, losing nothing.
#define QUARVEL_GENERIC_RECORD(Record) \
    struct Record final : GenericElement { };
#include "docx/core/GenericRecords.def"
#undef QUARVEL_GENERIC_RECORD

}
