#pragma once

// The program run in a virtual display with its own home and an input script, and the
// pixel measures its screenshots are checked with.

#include "StorageTestSupport.h"

#include "document/LoadDocx.h"
#include "docx/parts/Archive.h"
#include "platform/ChildProcess.h"
#include "platform/Process.h"
#include "platform/RgbaImage.h"
#include "platform/VirtualDisplay.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <optional>
#include <sstream>
#include <span>
#include <string>
#include <string_view>

namespace quarvel::test {

using platform::Process;
using platform::RgbaImage;

struct Box {
    int left { 0 };
    int top { 0 };
    int right { 0 };
    int bottom { 0 };
    bool is_empty() const { return right <= left || bottom <= top; }
};

// The program in a virtual display with its own home, playing an input script.
class ProgramWindow : public testing::Test {
protected:
    void SetUp() override
    {
        auto xvfb = find_in_path("Xvfb");
        if (!xvfb)
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh installs it); the window tests cannot run";
        std::string problem;
        auto started = VirtualDisplay::start(*xvfb, problem);
        ASSERT_TRUE(started) << "Xvfb did not start: " << problem;
        display.emplace(std::move(*started));
        // Light pages, so that text is dark on white.
        auto directory = home.path() / "data" / "com.Quarvel-Zivoz.quarvel";
        std::filesystem::create_directories(directory);
        quarvel::platform::MemoryCredentialStore credentials;
        quarvel::app::SettingsFile settings(directory.string(), credentials);
        quarvel::app::Storage storage;
        storage.dark_mode = false;
        storage.install_id = "0123456789abcdef";
        settings.write(storage);
    }

    // Runs the program on `document` (none: the start screen) with the script; its exit status.
    int run(std::string const& document, std::string const& script)
    {
        return run(document.empty() ? std::vector<std::string> {} : std::vector<std::string> { document }, script);
    }
    int run(std::vector<std::string> arguments, std::string const& script)
    {
        auto program = start(std::move(arguments), script);
        return program ? wait_for_exit(*program, std::chrono::seconds(120)) : -1;
    }

    // Starts the program without waiting for it; nothing when it cannot be started.
    std::optional<pid_t> start(std::vector<std::string> arguments, std::string const& script)
    {
        auto script_path = home.path() / "script.txt";
        // The assistant panel closed first, in the first frame: the pages take the width the
        // tests measure. Then the script's keys, text and clicks go through the X server, as
        // a user's keyboard and mouse give them.
        quarvel::test::write_text(script_path, "key Ctrl+Shift+K\ninput x-server\n" + script);
        std::vector<platform::EnvironmentVariable> variables { { "QUARVEL_INPUT_SCRIPT", script_path.string() } };
        variables.insert(variables.end(), extra_environment.begin(), extra_environment.end());
        std::string executable = QUARVEL_EXECUTABLE;
        // Started in another folder: relative paths among the arguments name files there.
        if (working_directory) {
            arguments.insert(arguments.begin(), { "-C", working_directory->string(), executable });
            executable = "/usr/bin/env";
        }
        auto program = Process::spawn(executable, std::move(arguments), quarvel::test::program_environment(display->name(), home.path(), std::move(variables)));
        EXPECT_FALSE(program.is_error()) << program.error().chain();
        if (program.is_error())
            return std::nullopt;
        return program.value();
    }

    RgbaImage picture(std::string const& name)
    {
        auto bytes = quarvel::test::read_text(home.path() / name);
        auto image = RgbaImage::decode_png({ reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size() });
        EXPECT_FALSE(image.is_error()) << name << ": " << (image.is_error() ? image.error().chain() : "");
        return image.is_error() ? RgbaImage {} : image.release_value();
    }

    std::string shot(std::string const& name) const { return (home.path() / name).string(); }

    // A saved package, read with our own reader; a blank document when it does not read.
    static quarvel::document::OpenDocument saved_document(std::filesystem::path const& path)
    {
        auto bytes = std::make_shared<std::string const>(quarvel::test::read_text(path));
        auto saved = quarvel::document::load_docx(path.string(), bytes);
        EXPECT_FALSE(saved.is_error()) << path << ": " << (saved.is_error() ? saved.error().chain() : "");
        return saved.is_error() ? quarvel::document::OpenDocument::blank() : saved.release_value();
    }

    // A part of a saved package, as written; empty (a failure noted) when it does not read.
    static std::string saved_part(std::filesystem::path const& path, std::string const& name)
    {
        auto archive = quarvel::docx::Archive::open(std::make_shared<std::string const>(quarvel::test::read_text(path)));
        EXPECT_FALSE(archive.is_error()) << path;
        if (archive.is_error())
            return {};
        auto part = archive.value().read(name);
        EXPECT_FALSE(part.is_error()) << path << " " << name;
        return part.is_error() ? std::string() : part.release_value();
    }

    // The body text of a saved package, paragraphs ended by "|".
    static std::string saved_text(std::filesystem::path const& path) { return saved_document(path).plain_text(); }

    // What another program reads from the display's CLIPBOARD in the target.
    std::string clipboard(char const* target) const
    {
        std::string command = "DISPLAY=" + display->name() + " timeout 10 xclip -o -selection clipboard -t " + target + " 2>/dev/null";
        std::string output;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            size_t count;
            while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
                output.append(buffer, count);
            pclose(pipe);
        }
        return output;
    }

    // A corpus file copied into the home folder, writable: the user's own file.
    // A writable copy of a corpus file in the home, as `name` (its own name by default); a copy
    // left there before is replaced.
    std::filesystem::path own_copy(std::string const& relative, std::string const& name = {}) const
    {
        auto copy = home.path() / (name.empty() ? std::filesystem::path(relative).filename() : std::filesystem::path(name));
        std::filesystem::remove(copy);
        std::filesystem::copy_file(quarvel::test::shared_corpus_file(relative), copy);
        std::filesystem::permissions(copy, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        return copy;
    }

    TemporaryDirectory home { "quarvel-program-window" };
    std::optional<VirtualDisplay> display;
    // Given to every start of the program besides the fixture's own.
    std::vector<platform::EnvironmentVariable> extra_environment;
    // The folder the program starts in; the test's own when unset.
    std::optional<std::filesystem::path> working_directory;
};

// Waits until the file exists, written and closed (a screenshot the program took), told by
// the kernel; false when it did not come in time.
inline bool wait_for_file(std::filesystem::path const& path, std::chrono::seconds patience = std::chrono::seconds(60))
{
    int fd = inotify_init1(IN_CLOEXEC);
    if (fd < 0)
        return false;
    int const watch = inotify_add_watch(fd, path.parent_path().c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    auto const deadline = std::chrono::steady_clock::now() + patience;
    bool found = false;
    while (watch >= 0 && !(found = std::filesystem::exists(path))) {
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        pollfd ready { fd, POLLIN, 0 };
        if (poll(&ready, 1, int(left)) > 0) {
            char events[4096];
            (void)read(fd, events, sizeof events);
        }
    }
    close(fd);
    return found;
}

// A size field of a process's status ("VmHWM:", "VmRSS:"), in megabytes; nothing once the
// process is gone.
inline std::optional<double> status_megabytes(pid_t pid, std::string_view field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field))
            return std::stod(line.substr(field.size())) / 1024.0;
    }
    return std::nullopt;
}

// The largest resident size a process has reached, in megabytes (its VmHWM, as the kernel
// keeps it); nothing once it is gone.
inline std::optional<double> high_water_megabytes(pid_t pid)
{
    return status_megabytes(pid, "VmHWM:");
}

// The resident size of a process, in megabytes (its VmRSS); nothing once it is gone.
inline std::optional<double> resident_megabytes(pid_t pid)
{
    return status_megabytes(pid, "VmRSS:");
}

// The processor time a process has spent, user and system, all its threads together, in
// seconds; nothing once it is gone.
inline std::optional<double> processor_seconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's name, which ends at the last ')'.
    auto const end = text.rfind(')');
    if (end == std::string::npos)
        return std::nullopt;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    unsigned long long user = 0;
    unsigned long long system = 0;
    // After the name: state and eleven more fields, then user and system time in ticks.
    for (int i = 0; i < 11 && fields >> field; ++i) { }
    if (!(fields >> user >> system))
        return std::nullopt;
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// The side tab of the Settings panel, clicked to show and to hide it.
inline constexpr char const* settings_side_tab = "pointer 21 676\nclick 21 676\n";

// The assistant's provider chosen and filled in as a user does it: Custom, a model, the
// address and a token typed into their fields; then the Settings panel is hidden again.
inline std::string custom_provider(std::string const& url, std::string const& token = "sk-typed")
{
    return std::string(settings_side_tab)
        + "click-item ##provider\n"
          "click-item Custom\n"
          "click-item ##model\n"
          "text stub\n"
          "click-item ##url\n"
          "text "
        + url
        + "\n"
          "click-item ##token\n"
          "text "
        + token + "\n" + settings_side_tab;
}

// The gold of a tab whose document has unsaved changes.
inline bool is_gold(std::span<uint8_t const, 4> pixel)
{
    return pixel[0] > 150 && pixel[1] > 120 && pixel[2] < 140 && pixel[0] > pixel[2] + 60;
}

// Red: a shading or mark drawn pure red.
inline bool is_red(std::span<uint8_t const, 4> pixel)
{
    return pixel[0] > 180 && pixel[1] < 90 && pixel[2] < 90;
}

// Dark text.
inline bool is_ink(std::span<uint8_t const, 4> pixel)
{
    return pixel[0] < 120 && pixel[1] < 120 && pixel[2] < 120;
}

// The bounding box of the pixels inside `within` that pass `test`; empty when none does.
inline Box box_of(RgbaImage const& image, Box within, bool (*test)(std::span<uint8_t const, 4>))
{
    Box box { image.width, image.height, 0, 0 };
    for (int y = std::max(within.top, 0); y < std::min(within.bottom, image.height); ++y) {
        for (int x = std::max(within.left, 0); x < std::min(within.right, image.width); ++x) {
            if (test(image.pixel(x, y))) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        }
    }
    return box;
}

inline int count_in(RgbaImage const& image, Box box, bool (*test)(std::span<uint8_t const, 4>))
{
    int count = 0;
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x)
            count += test(image.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

// Pixels that differ between two pictures inside a box, and the columns they lie in.
struct Difference {
    int pixels { 0 };
    int min_x { INT32_MAX };
    int max_x { -1 };
};
inline Difference difference(RgbaImage const& a, RgbaImage const& b, Box box)
{
    Difference result;
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            auto p = a.pixel(x, y);
            auto q = b.pixel(x, y);
            if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) {
                ++result.pixels;
                result.min_x = std::min(result.min_x, x);
                result.max_x = std::max(result.max_x, x);
            }
        }
    }
    return result;
}

}
