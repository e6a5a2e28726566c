#pragma once

#include "quarvel/Version.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quarvel::platform {
class Dialogs;
class InterfaceFonts;
}

namespace quarvel::app {

// The maker's pages that the Help menu opens.
enum class HelpPage : uint8_t {
    Documentation,
    Feedback,
    PrivacyStatement,
    License,
};

// The page's address on the maker's web site, with the install id as the value of "id",
// percent-encoded so that it cannot add query pairs or change the path.
std::string help_page_address(HelpPage, std::string_view install_id);

// The About box's five lines: the product and version, then the build time, source commit,
// target and compiler, each after its label; no final line feed.
std::string about_details(BuildInfo const&);
// The description, a blank line and the details.
std::string about_message(BuildInfo const&);

// What the Help menu acts through.
struct HelpActions {
    // Opens an address in the browser; the menu learns nothing of the outcome.
    std::function<void(std::string const&)> open_url;
    // The About box goes here; no dialogs shows none.
    platform::Dialogs* dialogs { nullptr };
};

// The Help menu's body, inside the open menu.
void help_menu(std::string_view install_id, HelpActions const&, platform::InterfaceFonts const&);

}
