#include "docx/style/DefaultRunProperties.h"

#include "docx/core/Records.h"

namespace quarvel::docx {

RPr default_run_properties()
{
    RFonts fonts;
    fonts.ascii = "Times New Roman";
    RPr properties;
    properties.set(std::move(fonts));
    return properties;
}

}
