#include "MenuFixture.h"

#include "platform/ChildProcess.h"
#include "platform/Process.h"
#include "platform/UrlOpener.h"
#include "quarvel/uis/bars/HelpMenu.h"
#include "translations/CurrentLocale.h"

#include <fstream>

using namespace quarvel;
using app::HelpPage;

namespace {

std::vector<std::string> lines_of(std::string const& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        auto end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return lines;
        start = end + 1;
    }
}

}

class HelpMenu : public quarvel::test::MenuFixture {
protected:
    HelpMenu()
        : MenuFixture(quarvel::test::FixtureDialogs::Scripted)
    {
    }
    ~HelpMenu() override { translations::set_current_locale("en"); }
};

TEST(HelpPages, AddressesDifferOnlyInTheirPathAndCarryTheInstallIdEncoded)
{
    struct Case {
        HelpPage page;
        char const* path;
    };
    Case const cases[] = {
        { HelpPage::Documentation, "/docs" },
        { HelpPage::Feedback, "/feedback" },
        { HelpPage::PrivacyStatement, "/privacy" },
        { HelpPage::License, "/license" },
    };
    std::string const site = "https://quarvel.invalid";
    for (auto const& c : cases) {
        EXPECT_EQ(app::help_page_address(c.page, "0123456789abcdef"), site + c.path + "?id=0123456789abcdef");
        // An id cannot add query pairs, a fragment or a path.
        EXPECT_EQ(app::help_page_address(c.page, "a b&x=1#f/../g?"), site + c.path + "?id=a+b%26x%3D1%23f%2F..%2Fg%3F");
        EXPECT_EQ(app::help_page_address(c.page, ""), site + c.path + "?id=");
    }
}

TEST(AboutBox, FiveDetailLinesAfterTheDescription)
{
    app::BuildInfo build { .version = "0.2.42", .build_time = 1779947167, .source_commit = "0123456789012345678901234567890123456789", .target = "x86_64-linux-gnu",
        .compiler = "12.2.0" };
    auto details = lines_of(app::about_details(build));
    ASSERT_EQ(details.size(), 5u);
    EXPECT_EQ(details[0], "Quarvel 0.2.42");
    EXPECT_EQ(details[1], "Timestamp: 1779947167");
    EXPECT_EQ(details[2], "Commit: 0123456789012345678901234567890123456789");
    EXPECT_EQ(details[3], "Target: x86_64-linux-gnu");
    EXPECT_EQ(details[4], "GCC Version: 12.2.0");
    auto message = app::about_message(build);
    EXPECT_TRUE(message.ends_with("\n\n" + app::about_details(build)));
    EXPECT_FALSE(message.starts_with("\n"));

    // Labels follow the interface language.
    translations::set_current_locale("de");
    EXPECT_EQ(lines_of(app::about_details(build))[4], "GCC-Version: 12.2.0");
    translations::set_current_locale("en");
}

TEST(AboutBox, TheBuildDescribesItself)
{
    auto build = app::build_info();
    EXPECT_EQ(build.version, QUARVEL_PROJECT_VERSION);
    // Configured after this test was written.
    EXPECT_GT(build.build_time, 1765000000);
    EXPECT_TRUE(build.source_commit.empty() || build.source_commit.size() == 40) << build.source_commit;
    EXPECT_NE(build.target.find("linux"), std::string_view::npos) << build.target;
    EXPECT_FALSE(build.compiler.empty());
}

TEST_F(HelpMenu, RowsOpenThePagesThroughXdgOpenAndAboutShowsTheBox)
{
    // A stand-in for xdg-open first on the path, recording its arguments.
    quarvel::test::TemporaryDirectory bin("help-menu");
    auto record = bin.path() / "record";
    std::ofstream(bin.path() / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> '" << record.string() << "'\n";
    std::filesystem::permissions(bin.path() / "xdg-open", std::filesystem::perms::owner_all);
    auto saved_path = platform::Process::environment_variable("PATH");
    setenv("PATH", (bin.string() + ":" + saved_path.value_or("/usr/bin:/bin")).c_str(), 1);
    // Opened as the program does, then waited for.
    application->open_url = [](std::string const& url) {
        auto pid = platform::UrlOpener::start(url);
        ASSERT_FALSE(pid.is_error()) << pid.error().chain();
        EXPECT_EQ(quarvel::test::wait_for_exit(pid.value()), 0);
    };
    application->storage.install_id = "id with&more";
    auto body = [&] {
        app::HelpActions actions { .open_url = application->open_url, .dialogs = &application->dialogs };
        app::help_menu(application->storage.install_id, actions, toolkit.fonts);
    };
    click(row(0), body);
    click(row(3), body);
    setenv("PATH", saved_path.value_or("/usr/bin:/bin").c_str(), 1);
    EXPECT_EQ(quarvel::test::read_text(record), "1\nhttps://quarvel.invalid/docs?id=id+with%26more\n1\nhttps://quarvel.invalid/license?id=id+with%26more\n");

    // About is below the separator, the last row.
    float const last = ImGui::FindWindowByName("##menu_body")->Size.y - ImGui::GetStyle().WindowPadding.y - 6;
    click({ 60, last }, body);
    ASSERT_EQ(scripted.asked.size(), 1u);
    EXPECT_EQ(scripted.asked[0].kind, "message");
    EXPECT_EQ(scripted.asked[0].text, "About Quarvel");
}
