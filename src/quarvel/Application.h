#pragma once

#include "document/PendingFile.h"
#include "platform/PanelLayout.h"
#include "quarvel/panels/ToolPanel.h"
#include "quarvel/storage/SettingsFile.h"
#include "quarvel/storage/Storage.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::platform {
class CredentialStore;
class InputQueue;
class InterfaceFonts;
class WindowCommands;
}

namespace quarvel::app {

// Process-wide display switch, set from the settings at start-up and by the settings panel;
// the painting code reads it. The redline's switch is comparison::BLACKLINE_MODE.
extern std::atomic<bool> DARK_MODE;

// A path waiting to be opened by the frame loop.
struct QueuedFile {
    // The path's last component; empty when it has none ("/").
    std::string name;
    std::string path;

    bool operator==(QueuedFile const&) const = default;
};

// A file chosen in the open dialog, handed over from the dialog's thread.
using document::PendingFile;

struct PendingFiles {
    std::mutex mutex;
    std::vector<PendingFile> files;
};

// What start-up takes from the process; tests give their own.
struct StartupContext {
    platform::CredentialStore& credentials;
    // The settings directory; nothing without a home directory.
    std::optional<std::string> settings_directory;
    std::vector<std::string> preferred_languages;
    // The pointer as the toolkit holds it, for the install id.
    std::optional<std::pair<float, float>> pointer;
    // Where the line about a rejected settings file goes; standard output when empty.
    SettingsFile::Printer print;
};

// Per frame: the window, its input and fonts, and the logo's texture.
struct Frame {
    platform::WindowCommands& window;
    platform::InputQueue& input;
    platform::InterfaceFonts const& fonts;
    // The toolkit's id of the logo texture; nothing draws an empty space in its place.
    void* logo { nullptr };
};

// The application state, one per process, built before the first frame and driven by the frame
// loop on the main thread.
class Application {
public:
    // Start-up: reads the settings, chooses the interface language, makes sure an install id
    // exists, sets the display switches, then reopens the previous run's folder and documents
    // (only after an orderly exit and without paths) or queues the given paths.
    static std::unique_ptr<Application> create(StartupContext context, std::vector<std::string> paths);

    // One frame of the interface.
    void update(Frame&);

    // The orderly end (the window closed, File > Exit): records the clean exit and writes the
    // settings.
    void exit();

    // Queues a folder to open as the library, or a document; the frame loop's opening step
    // takes them in order.
    void open_folder(std::string path);
    void open_file(std::string path);

    // File > Close Folder: no library folder and no stored panes, written at once; files picked
    // in the open dialog and not yet opened are dropped.
    void close_folder();

    // Starts another process of the program without arguments; failures are ignored.
    void open_new_window();

    // Whether any pane holds a document; the start screen shows while none does.
    bool has_open_documents() const { return false; }
    // Whether a folder or archive is open as the library.
    bool has_library_location() const { return false; }

    Storage storage;
    SettingsFile settings;
    std::vector<QueuedFile> files_to_open;
    std::shared_ptr<PendingFiles> pending_files { std::make_shared<PendingFiles>() };
    std::optional<ToolPanel> active_tool { ToolPanel::Library };
    bool assistant_visible { true };
    platform::PanelLayout panels;

private:
    Application(platform::CredentialStore&, std::optional<std::string> settings_directory, SettingsFile::Printer);
    // The stored clean-exit flag, before start-up cleared it.
    bool build_state(StartupContext const&);
    void queue_path(std::string path);
};

}
