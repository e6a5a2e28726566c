#pragma once

#include <cstdint>

struct ImGuiStyle;
struct ImGuiIO;

namespace quarvel::platform {

enum class InterfaceTheme : uint8_t {
    Dark,
    Light,
};

// The look of the interface: the toolkit's standard look of the theme with square corners,
// a 1-point grey outline around windows and menus, our fills and selection colour, 12-point
// solid scroll bars with 40-point handles; a scroll the program makes glides (ScrollAnimation).
class InterfaceStyle {
public:
    static void apply(ImGuiStyle&, InterfaceTheme);

    // The toolkit's own keyboard zoom stays off: the program handles zoom itself.
    static void disable_toolkit_zoom(ImGuiIO&);
};

}
