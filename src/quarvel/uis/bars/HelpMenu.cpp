#include "quarvel/uis/bars/HelpMenu.h"

#include "platform/Dialogs.h"
#include "platform/HttpClient.h"
#include "quarvel/AppTranslate.h"
#include "quarvel/Palette.h"
#include "quarvel/uis/bars/MenuEntry.h"
#include "stdx/Concat.h"

#include <imgui.h>

namespace quarvel::app {

namespace {

using platform::Icon;

std::string_view page_path(HelpPage page)
{
    switch (page) {
    case HelpPage::Documentation:
        return "docs";
    case HelpPage::Feedback:
        return "feedback";
    case HelpPage::PrivacyStatement:
        return "privacy";
    case HelpPage::License:
        return "license";
    }
    return "docs";
}

struct HelpRow {
    std::string_view label;
    std::string_view hover_text;
    std::optional<Icon> icon;
};

HelpRow row_of(HelpPage page)
{
    switch (page) {
    case HelpPage::Documentation:
        return { "menus.help.documentation", "menus.help.documentation.hover_text", Icon::Info };
    case HelpPage::Feedback:
        return { "menus.help.feedback", "menus.help.feedback.hover_text", Icon::Feedback };
    case HelpPage::PrivacyStatement:
        return { "menus.help.privacy_statement", "menus.help.privacy_statement.hover_text", std::nullopt };
    case HelpPage::License:
        return { "menus.help.view_license", "menus.help.view_license.hover_text", std::nullopt };
    }
    return {};
}

bool show_row(HelpRow const& row, platform::InterfaceFonts const& fonts)
{
    return menu_entry({ .label = tr(row.label), .hover_text = std::string(tr(row.hover_text)), .icon_color = Palette::grey, .icon = row.icon }, fonts);
}

}

std::string help_page_address(HelpPage page, std::string_view install_id)
{
    std::string_view site = QUARVEL_WEBSITE;
    while (site.ends_with('/'))
        site.remove_suffix(1);
    return platform::HttpClient::with_query(stdx::concat({ site, "/", page_path(page) }), { { "id", std::string(install_id) } });
}

std::string about_details(BuildInfo const& build)
{
    auto const time = std::to_string(build.build_time);
    return stdx::concat({ "Quarvel ", build.version, "\n", tr("menus.help.about.timestamp"), ": ", time, "\n", tr("menus.help.about.commit"), ": ",
        build.source_commit, "\n", tr("menus.help.about.target"), ": ", build.target, "\n", tr("menus.help.about.compiler_version"), ": ",
        build.compiler });
}

std::string about_message(BuildInfo const& build)
{
    return stdx::concat({ tr("dialogs.help.about.description"), "\n\n", about_details(build) });
}

void help_menu(std::string_view install_id, HelpActions const& actions, platform::InterfaceFonts const& fonts)
{
    for (auto page : { HelpPage::Documentation, HelpPage::Feedback, HelpPage::PrivacyStatement, HelpPage::License }) {
        if (show_row(row_of(page), fonts) && actions.open_url)
            actions.open_url(help_page_address(page, install_id));
    }
    ImGui::Separator();
    if (show_row({ "menus.help.about", "menus.help.about.hover_text", Icon::About }, fonts) && actions.dialogs)
        actions.dialogs->show_message(std::string(tr("dialogs.help.about.title")), about_message(build_info()));
}

}
