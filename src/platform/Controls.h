#pragma once

#include <imgui.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace quarvel::platform {

// The widget wrappers of the controls: each draws the toolkit's control, records it for click
// by name under `name` (ItemRects) and joins it to the keyboard ring of the dialog being drawn
// (DialogFocus), so that Tab reaches it and Space (Enter on a button) acts on it as a click would.

// A push button; true when clicked or acted on from the keyboard.
bool button(char const* label, std::string_view name, ImVec2 size = ImVec2(0, 0));
// A selectable label (a dialog's tab); true when clicked or acted on.
bool selectable(char const* label, std::string_view name, bool selected, ImVec2 size = ImVec2(0, 0));
// A checkbox over `value`; true when it turned.
bool checkbox(char const* label, std::string_view name, bool& value);

// A combo box showing `preview`, recorded under `label`: true while its list is open, when the
// caller adds the choices (combo_choice) and then calls end_combo(). The list opens at a click,
// from the keyboard, or at once when `open_now`; while it is open Escape closes it, and Enter
// closes it taking the lit choice.
bool begin_combo(char const* label, char const* preview, int flags = 0, bool open_now = false);
void end_combo();
// One choice of an open list, marked when it is the current one (the list opens lit on it);
// true when chosen.
bool combo_choice(char const* label, std::string_view name, bool marked);

// A one-line text field over a NUL-terminated buffer of fixed size, `hint` shown while it is
// empty; true in the frame its text changed. `flags` are the toolkit's input-text flags.
bool text_field(char const* id, std::span<char> buffer, int flags = 0, char const* hint = nullptr);
// What every text field does around the toolkit's call, for fields over a text the caller
// keeps: before, with the field's identity (the toolkit's id of its label) and the text it
// shows; after, with the name it is recorded under.
void before_text_field(uint32_t field, std::string_view text);
void after_text_field(uint32_t field, std::string_view name);

}
