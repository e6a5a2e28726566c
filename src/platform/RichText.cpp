#include "platform/RichText.h"

namespace quarvel::platform {

RichText ui_rich_text(std::string_view text, stdx::Color color)
{
    RichText rich;
    rich.text = std::string(text);
    rich.family = std::string(ui_font_family);
    rich.size = 10.0f;
    rich.color = color;
    return rich;
}

}
