#pragma once

#include "assistant/Provider.h"

#include <array>
#include <optional>
#include <string>

namespace quarvel::app {

struct PanelTargets;

// The providers the settings offer, in the order shown: the built-in relay, then Claude,
// OpenAI, DeepSeek, Gemini and Custom.
std::array<assistant::Provider, 6> const& provider_presets();

// The read-from-file box: a file location with an empty path, or the token kept in the
// configuration. Ticking it drops a token kept in memory, which would otherwise win over the
// file. The relay takes neither.
void set_token_from_file(assistant::Provider&, bool from_file);

// Why the agent will refuse the provider's address (it speaks only HTTPS, or HTTP to this
// computer); nothing when it accepts it or the address is still empty.
std::optional<std::string> address_refusal(assistant::Provider const&);

// The provider a choice in the combo box gives: the preset, except that switching to Custom
// from another outside provider keeps its model, token and token location.
assistant::Provider chosen_provider(assistant::Provider const& current, assistant::Provider const& preset);

// What the provider rows do on a change to the stored provider, which the next run copies. A
// choice (preset, read-from-file box) writes the settings at once; typed text only marks them
// unsaved.
struct ProviderEdits {
    static void choose_preset(PanelTargets const&, assistant::Provider const& preset);
    static void model(PanelTargets const&, std::string const&);
    // Only a Custom provider takes an address.
    static void url(PanelTargets const&, std::string const&);
    static void token_from_file(PanelTargets const&, bool from_file);
    static void token_path(PanelTargets const&, std::string const&);
    static void token(PanelTargets const&, std::string const&);
};

// The provider rows at the end of the settings grid. They change the stored provider, which the
// next run copies. A choice in the combo box
// or the checkbox writes the settings at once; typed text is written when its field loses the
// keyboard (or at exit), not per keystroke.
void assistant_settings(PanelTargets const&);

// Writes the settings when a provider field was edited and no provider field holds the
// keyboard any more (also when the settings panel is no longer drawn). Once a frame.
void flush_provider_settings(PanelTargets const&);

}
