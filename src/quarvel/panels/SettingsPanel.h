#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::app {

struct PanelTargets;

// The interface languages the settings offer, in the order shown.
inline constexpr std::array<std::string_view, 26> SELECTABLE_LOCALES {
    "bg", "cs", "da", "de", "el", "en", "es", "et", "fi", "fr", "hr", "it", "lt",
    "lv", "nl", "no", "pl", "pt", "ro", "ru", "sk", "sl", "sr", "sv", "uk", "vi",
};

// The Settings tool's body: a scroll area holding the striped two-column grid of the settings
// rows (settings_panel), then the document-management sign-in section.
void settings_body(PanelTargets const&);

// The rows of the grid: language, names, organisation, the display switches, then the
// assistant provider rows. Reads and writes the settings record; only a language choice
// writes the file at once (the provider rows write theirs as they say).
void settings_panel(PanelTargets const&);

// A row of the settings grid: the translated label on the left (with its hover text), the
// cursor left in the right column for the row's widget.
void begin_settings_row(std::string_view key, std::optional<std::string_view> hover_key = std::nullopt);

// A language chosen (also the current one again): stored, made current and written at once.
void choose_language(PanelTargets const&, std::string const& code);

// The language combo box's popup: one entry per offered code, the current one marked; the code
// clicked in this frame, also when it is the current one.
std::optional<std::string> language_combo_items(std::string_view current);

}
