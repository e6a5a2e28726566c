#pragma once

#include "platform/PanelLayout.h"

#include <cstdint>
#include <string_view>

namespace quarvel::platform {

class InputQueue;

enum class ControlKind : uint8_t {
    TextField,
    Button,
    Checkbox,
    ComboBox,
};

// The keyboard focus among the controls of a dialog. The toolkit's own Tab moves between text
// fields only; here every control the widget wrappers draw while a dialog is drawn joins that
// dialog's ring, in drawing order. Tab and Shift+Tab move the focus round the ring; Space acts
// on a focused button, checkbox or combo box (opening its list), and Enter on a focused button
// (elsewhere Enter submits the dialog, Escape closes it). A focused text field takes the
// keyboard; a click gives the focus to what it clicked. Main thread only; outside a dialog
// nothing joins.
class DialogFocus {
public:
    // What the dialog's keys ask of the dialog itself.
    struct DialogKeys {
        // Escape.
        bool close { false };
        // Enter (or keypad Enter) that no focused button took.
        bool submit { false };
    };
    // A dialog starts drawing its controls; its keys are taken from `input` here, one at a time
    // in order (Ctrl held leaves a key alone; Shift and Alt do not matter but to Tab). After a
    // key that moves the focus into a text field, acts on a control, closes or submits, the rest
    // goes back for the next frame's owner. While a list of the dialog's is open (`list_open`),
    // Escape and Enter are the list's. A dialog of another name, or one that was not drawn in
    // the frame before, starts with nothing focused.
    static DialogKeys begin(std::string_view dialog, InputQueue& input, bool list_open = false);
    // The dialog's controls are drawn.
    static void end();
    // Before the toolkit's frame starts: its own keyboard navigation is on only while a list of
    // the dialog's (a combo box's) is open, and walks that list.
    static void begin_frame();

    // Before a text field is drawn: when the focus just moved to it, it takes the keyboard.
    static void before_field(uint32_t id);
    // Control `id`, drawn (or about to be drawn) at `frame`, joins the ring of the dialog being
    // drawn; true when the keyboard acts on it in this frame. The focused control is outlined
    // once the keyboard moved the focus.
    static bool add(uint32_t id, ControlKind, Rect frame);
    // The control was clicked or took the keyboard: the focus is on it.
    static void take(uint32_t id);
    // The list of combo box `id` is open: it holds the focus, and its list takes the arrows.
    static void list_shown(uint32_t id);

    // The focus moved to a text field that takes the keyboard in the next frames: keys typed
    // meanwhile are its.
    static bool field_requested();
    // The focused control, if any (0 when none).
    static uint32_t focused();
};

}
