#pragma once

#include "platform/PanelLayout.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::platform {

// Where each named control was drawn, frame by frame: the widget wrappers record their items
// by name (a button's label or hover text, a field's id), and input scripts click them where
// they were drawn. Main thread only.
class ItemRects {
public:
    // Only input scripts click by name: without one the program records nothing (on by
    // default, for tests that draw frames themselves).
    static void set_recording(bool);
    static bool recording();
    // A new frame starts recording; what a discarded frame recorded goes.
    static void begin_frame();
    // The frame is complete: what it recorded becomes the drawn frame's, found between frames.
    static void end_frame();
    // Records the toolkit's last item under `name`, as drawn in this frame.
    static void record_last_item(std::string_view name);
    // The same under the pieces' concatenation ("tab " and a file name), made only when kept.
    static void record_last_item(std::initializer_list<std::string_view> name_pieces);
    static void record(std::string_view name, Rect);
    // Records the frame of the next item (a combo box, whose own call ends inside its list)
    // where the layout puts it, as wide as the next item's width.
    static void record_next_frame(std::string_view name);
    // Where the last complete frame drew the item; of several of that name, the one drawn
    // over the others: the last drawn in a pop-up (a menu's row over a panel's tab, a
    // dialog's button over a panel's), else the last drawn.
    static std::optional<Rect> find(std::string_view name);
    // The same, once the last two frames drew it in one place: a control that just appeared
    // may first be drawn where it does not stay (a table measures its columns).
    static std::optional<Rect> find_settled(std::string_view name);
    // The names drawn in the last complete frame, in drawing order.
    static std::vector<std::string> names();
};

}
