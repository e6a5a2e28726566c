#include "quarvel/Version.h"

namespace quarvel::app {

std::string_view program_version()
{
    return QUARVEL_VERSION;
}

BuildInfo build_info()
{
    return BuildInfo {
        .version = QUARVEL_VERSION,
        .build_time = QUARVEL_BUILD_TIME,
        .source_commit = QUARVEL_SOURCE_COMMIT,
        .target = QUARVEL_TARGET_TRIPLE,
        .compiler = __VERSION__,
    };
}

}
