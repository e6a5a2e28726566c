#pragma once

#include "dms/Credentials.h"
#include "dms/DmsClient.h"
#include "platform/CredentialStore.h"
#include "platform/HttpClient.h"
#include "stdx/AppDirectories.h"

#include <atomic>
#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::dms {

// The account a matter is fetched from: deployment settings, with the shipped customer number
// and library as defaults.
struct MatterAccount {
    DmsSettings service;
    int32_t customer_id { 12850 };
    std::string library_id { "DEV" };

    // The build's origin and OAuth client id.
    static MatterAccount built_in();
};

// The matter folder below the data directory: "vuzo", the client number, the matter number
// (an empty number adds nothing). Relative to the working directory without a data directory.
struct MatterFolder {
    std::string path;
};
// Refused, with the entry's text, when a number holds "/", "\\" or a control character, or is
// "." or "..": it could name a folder elsewhere.
stdx::ErrorOr<MatterFolder> matter_folder(std::optional<std::string> const& data_dir, std::string_view client_id, std::string_view matter_id);
// Makes the folder with its missing parents, each new one private (0700); gives the folders it
// made, outermost first.
stdx::ErrorOr<std::vector<std::string>> make_matter_folder(MatterFolder const&);

// The name a downloaded document is stored under: its name (or "<unknown>") with "/", "\\" and
// NUL as "_", then ".pdf" for the type "ACROBAT" exactly and ".docx" for anything else; at
// most 255 bytes, shortened at a character boundary before the extension.
std::string matter_file_name(std::optional<std::string> const& name, std::optional<std::string> const& type);
// "name (2).ext": the n-th document of one run with the same file name.
std::string numbered_file_name(std::string_view file_name, size_t number);

// What a run is at, read by the interface while the worker writes it.
struct MatterProgress {
    enum class Phase : uint8_t {
        SigningIn,
        Searching,
        Downloading,
        Finished,
    };
    std::atomic<Phase> phase { Phase::SigningIn };
    std::atomic<size_t> done { 0 };
    std::atomic<size_t> total { 0 };
    // Called on the download's thread after each change above (the window's wake-up); set
    // before the run starts.
    std::function<void()> changed;

    void tell() const
    {
        if (changed)
            changed();
    }
};

// One run of the download: everything it needs, copied, so that it runs on a worker thread.
struct MatterJob {
    std::string client_id;
    std::string matter_id;
    MatterFolder folder;
    // Made for this run: removed again, while empty, when the run stores nothing.
    std::vector<std::string> made_folders;
    MatterAccount account;
    platform::CredentialStore* store { nullptr };
    CredentialsLoader* loader { nullptr };
    // Where an existing file with other content is backed up first.
    std::optional<stdx::AppDirectories> directories;
    platform::HttpLimits limits { DmsClient::http_limits() };
    // Set at exit: the transfer in progress is abandoned and the run ends.
    std::shared_ptr<std::atomic<bool>> cancel { std::make_shared<std::atomic<bool>>(false) };
};

struct MatterReport {
    // The documents the search listed; nothing when the run ended before it.
    std::optional<size_t> listed;
    size_t written { 0 };
    size_t unchanged { 0 };
    size_t skipped { 0 };
    // One entry per failed step; never a secret.
    std::vector<std::string> errors;
};

// Signs in, searches the matter once and stores each document in the matter folder: a
// temporary file in the folder renamed into place (0600), an existing file with other content
// backed up first, a name taken twice in one run numbered. A failed download or write skips
// its document; a failed sign-in or search ends the run.
MatterReport download_matter(MatterJob const&, MatterProgress&);

}
