/*
 * Generates the member definitions of the section toggle records from their shared list.
 */
#include "docx/elements/section_details/SectionToggles.h"

#include "docx/core/ElementReader.h"

namespace quarvel::docx {

#define QUARVEL_VALUE_ELEMENT QUARVEL_DEFINE_VALUE_ELEMENT
#include "docx/elements/section_details/SectionToggles.def"
#undef QUARVEL_VALUE_ELEMENT

}
