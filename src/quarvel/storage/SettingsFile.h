#pragma once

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

    // `directory` nothing: no settings directory (no home), so nothing is read or written.
    // `print` gets the lines about a damaged file; standard output when empty. `clock` names the
    // damaged file kept aside; the system's clock when empty.
    SettingsFile(std::optional<std::string> directory, platform::CredentialStore&, Printer print = {}, Clock clock = {});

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
    // move to the credential store; secrets the file does not hold come from there.
    Storage read();

    // Replaces the file with the record, atomically (temporary file, sync, rename), after
    // putting the secrets into the credential store. Failures are swallowed. Another instance
    // on the same home may have written the file since this one last did: the file is read
    // again first, and the recent files it added and the panes it has open (those in the file
    // that this one did not write) are kept, after this one's own. Until this instance stores
    // its panes (save_panels), the file's panes stay as they are.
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
    // The record with what another instance wrote to the file since this one last did.
    Storage merged_with_others(Storage const&);
    std::optional<std::string> load_secret(std::string_view entry);

    std::optional<std::string> m_directory;
    platform::CredentialStore& m_credentials;
    Printer m_print;
    Clock m_clock;
    bool m_write_blocked { false };
    // The recent files and panes this instance last wrote as its own (the recent files it
    // read, before it wrote); no panes before it stored its own.
    std::vector<std::string> m_own_files;
    std::optional<std::vector<std::vector<std::string>>> m_own_panels;
    // What the credential store holds as far as this process knows, so unchanged secrets
    // cost no call into the store.
    std::optional<std::optional<std::string>> m_known_token;
    std::optional<std::optional<std::string>> m_known_openai_key;
};

}
