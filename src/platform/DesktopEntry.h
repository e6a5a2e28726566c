#pragma once

#include "stdx/ErrorOr.h"

#include <string>
#include <string_view>

namespace quarvel::platform {

// The desktop's launcher entry for the program: it opens documents and "quarvel://" links
// (x-scheme-handler/quarvel) by starting the executable with them as arguments.
class DesktopEntry {
public:
    // "com.Quarvel-Zivoz.quarvel.desktop".
    static std::string file_name();

    // The entry's text for the executable at `executable`. A path with a line break cannot be
    // written into an entry and is refused.
    static stdx::ErrorOr<std::string> text(std::string_view executable);

    // One argument of the Exec key: quoted when it holds a reserved character, escaped for
    // the quotes and then for the file's string values.
    static std::string exec_argument(std::string_view argument);
};

}
