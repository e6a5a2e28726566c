#include "platform/Icon.h"

#include "stdx/Utf8.h"

namespace quarvel::platform {

char32_t icon_code_point(Icon icon)
{
    switch (icon) {
#define ICON(name, code_point) \
    case Icon::name:           \
        return code_point;
#include "platform/Icons.def"
#undef ICON
    }
    return 0;
}

std::string icon_text(Icon icon)
{
    std::string text;
    stdx::append_utf8(text, icon_code_point(icon));
    return text;
}

}
