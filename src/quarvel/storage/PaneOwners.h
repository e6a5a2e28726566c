#pragma once

#include "platform/Process.h"

#include <optional>
#include <string_view>
#include <vector>

namespace quarvel::app {

// The instance of the program that stored each pane of the record's `panels`, one for each
// pane, kept in the settings file beside the record's own members (readers that do not know it
// pass it over). Nothing where the file does not tell: one an earlier version wrote.
using PaneOwners = std::vector<std::optional<platform::ProcessIdentity>>;

inline constexpr std::string_view pane_owners_member = "pane_owners";

}
