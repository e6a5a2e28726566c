#include "quarvel/Version.h"

namespace quarvel::app {

std::string_view program_version()
{
    return QUARVEL_VERSION;
}

}
