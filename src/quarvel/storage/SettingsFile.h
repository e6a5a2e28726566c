#pragma once

#include "quarvel/storage/PaneOwners.h"
#include "quarvel/storage/Storage.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::platform {
class CredentialStore;
}

namespace quarvel::app {

// "data.json" in the settings directory, and the credential-store entries of the record's two
// secrets. Reading and writing never fail: a damaged file gives what still reads of it (the rest
// from the default record) and is kept aside, and a write that cannot be made leaves the
// previous file. Main thread only.
class SettingsFile {
public:
    using Printer = std::function<void(std::string_view line)>;
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr std::string_view file_name = "data.json";
    static constexpr std::string_view token_entry = "com.Quarvel-Zivoz.quarvel.provider_token";
    static constexpr std::string_view openai_key_entry = "com.Quarvel-Zivoz.quarvel.openai_api_key";
    // Larger files are not settings this program wrote.
    static constexpr size_t max_file_size = 16u << 20;
    // Damaged files kept aside within one second at most.
    static constexpr int max_damaged_names = 100;

    // This instance of the program among those that share the file: who stored a pane, and
    // whether that instance still runs.
    struct Instances {
        // Nothing when it cannot be told: its panes are then stored as no instance's.
        std::optional<platform::ProcessIdentity> self;
        std::function<bool(platform::ProcessIdentity const&)> running;

        // This process; another runs while the system shows a process of its id and start.
        static Instances of_this_process();
    };

    // `directory` nothing: no settings directory (no home), so nothing is read or written.
    // `print` gets the lines about a damaged file; standard output when empty. `clock` names the
    // damaged file kept aside; the system's clock when empty. `instances`: this process when
    // empty.
    SettingsFile(std::optional<std::string> directory, platform::CredentialStore&, Printer print = {}, Clock clock = {}, Instances instances = {});

    // The program's settings directory: the XDG data directory joined with the application
    // identifier; nothing without a home directory or when the path is not UTF-8.
    static std::optional<std::string> storage_dir();

    std::optional<std::string> const& directory() const { return m_directory; }
    // Where the program's secrets go.
    platform::CredentialStore& credential_store() const { return m_credentials; }
    std::optional<std::string> path() const;

    // The parsed file, or the default record when there is none. A damaged file (unreadable,
    // not JSON, a member of the wrong type, too deep, too large, a directory or a named pipe in
    // its place) prints "Error reading storage: {}, refreshing.", gives every member that still
    // reads (defaults for the rest) and is renamed "data.json.damaged-{UTC time}" before
    // anything is written; what was kept is then written as the new file. Secrets in the file
    // move to the credential store; secrets the file does not hold come from there. The panes
    // given are those this instance takes over: all but those of another instance that still
    // runs, which stay in the file as that one's.
    Storage read();

    // Replaces the file with the record, atomically (temporary file, sync, rename), after
    // putting the secrets into the credential store. Failures are swallowed. Another instance
    // on the same home may have written the file since this one last did: the file is read
    // again first, and the recent files it added and the panes it has open are kept, after this
    // one's own. The file names the instance that stored each pane; the panes this one took
    // over at its start (read) are its own, not another's. Until this instance stores its panes
    // (save_panels), the file's panes stay as they are.
    void write(Storage const&);

    // Storage::add_recent_path, then write.
    void add_recent_file(Storage&, std::string path);
    // Storage::remove_recent_path, then write (also when nothing matched).
    void remove_recent_file(Storage&, std::string_view path);
    // Storage::set_panels, then one write when the panes or the recent files changed (or they
    // are this instance's first).
    void save_panels(Storage&, std::vector<std::vector<std::optional<std::string>>> const& panes);

private:
    // Renames the damaged file aside and says so; when that fails, no write replaces it.
    std::optional<std::string> keep_damaged_file(std::string const& file);
    void keep_secret(std::string_view entry, std::optional<std::string> const& value);
    struct Merged {
        Storage storage;
        PaneOwners owners;
    };
    // The record with what another instance wrote to the file since this one last did.
    Merged merged_with_others(Storage const&);
    // Whether a pane this owner stored in the file is kept as another instance's.
    bool is_other_instance(std::optional<platform::ProcessIdentity> const& owner) const;
    std::optional<std::string> load_secret(std::string_view entry);

    std::optional<std::string> m_directory;
    platform::CredentialStore& m_credentials;
    Printer m_print;
    Clock m_clock;
    Instances m_instances;
    bool m_write_blocked { false };
    // The recent files this instance last wrote as its own (those it read, before it wrote).
    std::vector<std::string> m_own_files;
    // It stored panes of its own: from then on its writes hold them.
    bool m_panes_stored { false };
    // The instances whose panes it took over at its start: they had ended.
    std::vector<platform::ProcessIdentity> m_taken_over;
    // What the credential store holds as far as this process knows, so unchanged secrets
    // cost no call into the store.
    std::optional<std::optional<std::string>> m_known_token;
    std::optional<std::optional<std::string>> m_known_openai_key;
};

}
