#pragma once

#include "quarvel/storage/Storage.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::platform {
class CredentialStore;
}

namespace quarvel::app {

// "data.json" in the settings directory, and the credential-store entries of the record's two
// secrets. Reading and writing never fail: a file that cannot be used gives the default record,
// and a write that cannot be made leaves the previous file. Main thread only.
class SettingsFile {
public:
    using Printer = std::function<void(std::string_view line)>;

    static constexpr std::string_view file_name = "data.json";
    static constexpr std::string_view token_entry = "com.Quarvel-Zivoz.quarvel.provider_token";
    static constexpr std::string_view openai_key_entry = "com.Quarvel-Zivoz.quarvel.openai_api_key";
    // Larger files are not settings this program wrote.
    static constexpr size_t max_file_size = 16u << 20;

    // `directory` nothing: no settings directory (no home), so nothing is read or written.
    // `print` gets the line about a rejected file; standard output when empty.
    SettingsFile(std::optional<std::string> directory, platform::CredentialStore&, Printer print = {});

    // The program's settings directory: the XDG data directory joined with the application
    // identifier; nothing without a home directory or when the path is not UTF-8.
    static std::optional<std::string> storage_dir();

    std::optional<std::string> const& directory() const { return m_directory; }
    std::optional<std::string> path() const;

    // The parsed file, or the default record; a rejected file prints
    // "Error reading storage: {}, refreshing.". Secrets in the file move to the credential
    // store; secrets the file does not hold come from there.
    Storage read();

    // Replaces the file with the record, atomically (temporary file, sync, rename), after
    // putting the secrets into the credential store. Failures are swallowed.
    void write(Storage const&);

    // Storage::add_recent_path, then write.
    void add_recent_file(Storage&, std::string path);
    // Storage::remove_recent_path, then write (also when nothing matched).
    void remove_recent_file(Storage&, std::string_view path);
    // Storage::set_panels, then one write.
    void save_panels(Storage&, std::vector<std::vector<std::optional<std::string>>> const& panes);

private:
    void keep_secret(std::string_view entry, std::optional<std::string> const& value);
    std::optional<std::string> load_secret(std::string_view entry);

    std::optional<std::string> m_directory;
    platform::CredentialStore& m_credentials;
    Printer m_print;
    // What the credential store holds as far as this process knows, so unchanged secrets
    // cost no call into the store.
    std::optional<std::optional<std::string>> m_known_token;
    std::optional<std::optional<std::string>> m_known_openai_key;
};

}
