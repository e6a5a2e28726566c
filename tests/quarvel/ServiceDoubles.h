#pragma once

// The services a test gives the application in place of the process's: an in-memory
// clipboard, the program's own dialogs, web addresses recorded instead of opened, and work
// run in place.

#include "platform/InAppDialogs.h"
#include "platform/MemoryPasteboard.h"
#include "quarvel/application/Services.h"

#include <string>
#include <vector>

namespace quarvel::test {

struct ServiceDoubles {
    platform::MemoryPasteboard pasteboard;
    platform::InAppDialogs dialogs;
    std::vector<std::string> opened_urls;

    app::Services services(platform::CredentialStore& credentials) { return services(credentials, dialogs); }
    // With dialogs of the test's own.
    app::Services services(platform::CredentialStore& credentials, platform::Dialogs& chosen_dialogs)
    {
        return app::Services {
            .credentials = credentials,
            .pasteboard = pasteboard,
            .dialogs = chosen_dialogs,
            .open_url = [this](std::string const& url) { opened_urls.push_back(url); },
            .start_worker = [](std::function<void()> job) { job(); },
        };
    }
};

}
