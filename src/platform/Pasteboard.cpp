#include "platform/Pasteboard.h"

#include "platform/MemoryPasteboard.h"
#include "platform/Process.h"
#include "platform/X11Pasteboard.h"

namespace quarvel::platform {

std::unique_ptr<Pasteboard> Pasteboard::open_default()
{
    auto display = Process::environment_variable("DISPLAY");
    if (display && !display->empty()) {
        if (auto opened = X11Pasteboard::open(display->c_str()); !opened.is_error())
            return opened.release_value();
    }
    return std::make_unique<MemoryPasteboard>();
}

}
