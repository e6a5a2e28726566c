/*
 * Builds run properties that name one ASCII font and leave the other font slots unset.
 */
#include "docx/style/DefaultRunProperties.h"

#include "docx/elements/run/RFonts.h"
#include "docx/elements/run/RPr.h"

namespace quarvel::docx {

RPr default_run_properties()
{
    RFonts fonts;
    fonts.ascii.set("Times New Roman");
    RPr properties;
    properties.set(std::move(fonts));
    return properties;
}

}
