#include "StorageTestSupport.h"

#include "platform/ChildProcess.h"
#include "platform/VirtualDisplay.h"

#include "platform/Process.h"
#include "platform/RgbaImage.h"
#include "quarvel/panels/AssistantSettings.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using quarvel::platform::Process;
using quarvel::platform::RgbaImage;
using quarvel::test::find_in_path;
using quarvel::test::TemporaryDirectory;
using quarvel::test::VirtualDisplay;
using quarvel::test::wait_for_exit;

namespace {

struct Region {
    int left;
    int top;
    int right;
    int bottom;
};

int pixels_where(RgbaImage const& image, Region region, auto const& test)
{
    int count = 0;
    for (int y = region.top; y < region.bottom; ++y) {
        for (int x = region.left; x < region.right; ++x)
            count += test(image.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

int bright_pixels(RgbaImage const& image, Region region, int level)
{
    return pixels_where(image, region, [&](auto pixel) { return pixel[0] >= level && pixel[1] >= level && pixel[2] >= level; });
}

}

// The program in a virtual display with its own home and settings, playing an input script.
class PanelWindow : public testing::Test {
protected:
    void SetUp() override
    {
        auto xvfb = find_in_path("Xvfb");
        if (!xvfb)
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it); the panel window tests cannot run";
        std::string problem;
        auto started = VirtualDisplay::start(*xvfb, problem);
        ASSERT_TRUE(started) << "Xvfb did not start: " << problem;
        display.emplace(std::move(*started));
        storage.install_id = "0123456789abcdef";
    }

    int run(std::string const& script)
    {
        auto directory = settings_directory();
        std::filesystem::create_directories(directory);
        quarvel::platform::MemoryCredentialStore credentials;
        quarvel::app::SettingsFile settings(directory.string(), credentials);
        settings.write(storage);
        auto script_path = home.path() / "script.txt";
        // Keys, text and clicks through the X server, as a user's keyboard and mouse give them.
        quarvel::test::write_text(script_path, "input x-server\n" + script);
        auto program = Process::spawn(QUARVEL_EXECUTABLE, {},
            quarvel::test::program_environment(display->name(), home.path(), { { "QUARVEL_INPUT_SCRIPT", script_path.string() } }));
        EXPECT_FALSE(program.is_error()) << program.error().chain();
        if (program.is_error())
            return -1;
        return wait_for_exit(program.value(), std::chrono::seconds(120));
    }

    std::filesystem::path settings_directory() const { return home.path() / "data" / "com.Quarvel-Zivoz.quarvel"; }

    RgbaImage picture(std::string const& name)
    {
        auto bytes = quarvel::test::read_text(home.path() / name);
        auto image = RgbaImage::decode_png({ reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size() });
        EXPECT_FALSE(image.is_error()) << name << ": " << (image.is_error() ? image.error().chain() : "");
        return image.is_error() ? RgbaImage {} : image.release_value();
    }

    std::string shot(std::string const& name) const { return (home.path() / name).string(); }

    TemporaryDirectory home { "quarvel-panel-window" };
    std::optional<VirtualDisplay> display;
    quarvel::app::Storage storage;
};

// The token typed into the settings shows as placeholders only and never reaches the file.
TEST_F(PanelWindow, SettingsWithATypedTokenShowPlaceholdersOnly)
{
    storage.provider = quarvel::app::provider_presets()[1];
    // The Settings tab, then the token field.
    ASSERT_EQ(run("click-item Settings\n"
                  "click-item ##token\n"
                  "wait text-field\n"
                  "text ABCDEFGHIJ\n"
                  "pointer 150 600\n"
                  "click 150 600\n"
                  "screenshot " + shot("settings.png") + "\n"
                  "close\n"),
        0);
    auto typed = picture("settings.png");
    ASSERT_EQ(typed.width, 1280);
    // The labels of the grid on the left, the fields on the right.
    EXPECT_GT(bright_pixels(typed, { 53, 80, 215, 330 }, 150), 500) << "settings labels";
    // The field, without its caret now, shows ten placeholders: ink across ten glyphs' width
    // but only in the few rows of an asterisk, where capitals would take the whole line.
    Region field { 224, 311, 348, 326 };
    int columns = 0;
    for (int x = field.left; x < field.right; ++x)
        columns += bright_pixels(typed, { x, field.top, x + 1, field.bottom }, 100) > 0 ? 1 : 0;
    int rows = 0;
    for (int y = field.top; y < field.bottom; ++y)
        rows += bright_pixels(typed, { field.left, y, field.right, y + 1 }, 100) > 0 ? 1 : 0;
    EXPECT_GE(columns, 30) << "ten placeholders";
    EXPECT_LE(rows, 7) << "placeholders, not letters";
    auto settings = quarvel::test::read_text(settings_directory() / "data.json");
    EXPECT_EQ(settings.find("ABCDEFGHIJ"), std::string::npos) << settings;
    EXPECT_NE(settings.find("\"Claude\""), std::string::npos) << settings;
}

// A question typed into the assistant, answered by a stub provider in Markdown: the answer is
// drawn in the chat, heading, list and table included.
TEST_F(PanelWindow, TheChatShowsAMarkdownAnswer)
{
    quarvel::test::StubResponse answer;
    answer.content_type = "text/event-stream";
    for (std::string text : { "## Lease terms\n\n", "- **Term:** two years\n- *Rent:* monthly\n\n", "| Party | Role |\n|---|---|\n| Acme | Landlord |\n" }) {
        nlohmann::json chunk { { "choices", { { { "delta", { { "content", text } } } } } } };
        answer.pieces.push_back("data: " + chunk.dump() + "\n\n");
    }
    answer.pieces.push_back("data: [DONE]\n\n");
    quarvel::test::LoopbackHttpServer server(quarvel::test::LoopbackHttpServer::scripted({ answer }));
    quarvel::test::write_text(home.path() / "token", "sk-from-file\n");
    storage.provider = quarvel::app::provider_presets()[5];
    storage.provider.configuration.url = server.origin() + "/v1/chat/completions";
    storage.provider.configuration.model = "stub";
    storage.provider.configuration.location = quarvel::assistant::TokenLocation::file((home.path() / "token").string());

    // The shortcut twice: hidden, then shown with the input focused.
    ASSERT_EQ(run("key Ctrl+Shift+K\n"
                  "key Ctrl+Shift+K\n"
                  "wait text-field\n"
                  "text Summarise the lease\n"
                  "key Enter\n"
                  "wait assistant-answer\n"
                  "screenshot " + shot("chat.png") + "\n"
                  "close\n"),
        0);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(*requests[0].header("authorization"), "Bearer sk-from-file");
    auto body = nlohmann::json::parse(requests[0].body);
    EXPECT_EQ(body["messages"].back()["content"], "Summarise the lease");

    auto image = picture("chat.png");
    ASSERT_EQ(image.width, 1280);
    // Two entries on the chat fill, with text in them, and the table's borders.
    Region chat { 975, 100, 1265, 520 };
    EXPECT_GT(pixels_where(image, chat, [](auto pixel) { return pixel[0] == 0x15 && pixel[1] == 0x15 && pixel[2] == 0x15; }), 5000) << "entry fills";
    EXPECT_GT(bright_pixels(image, chat, 200), 200) << "answer text";
    // The table's head row, white and strong, between its borders.
    EXPECT_GT(bright_pixels(image, { 980, 240, 1260, 258 }, 200), 40) << "table head";
    // The box was emptied when the message went: at most its caret shows.
    EXPECT_LT(bright_pixels(image, { 976, 612, 1265, 650 }, 150), 20) << "input box";
}
