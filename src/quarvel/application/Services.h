#pragma once

#include <functional>
#include <string>

namespace quarvel::platform {
class CredentialStore;
class Dialogs;
class Pasteboard;
}

namespace quarvel::app {

// Runs a job off the interface thread (the open dialog's reading of the picked files).
using WorkerStart = std::function<void(std::function<void()>)>;
// Opens a web address in the user's browser.
using UrlOpen = std::function<void(std::string const&)>;

// What the application takes from the process: built once by the program's start-up
// (GuiRunner) and once by each test fixture, never filled in behind the caller's back.
struct Services {
    platform::CredentialStore& credentials;
    // The system clipboard for the document and the interface's fields alike.
    platform::Pasteboard& pasteboard;
    // File and message dialogs (the closing question among them).
    platform::Dialogs& dialogs;
    UrlOpen open_url;
    WorkerStart start_worker;

    // The name of the first function service left empty; nothing when every one is set.
    char const* missing() const
    {
        if (!open_url)
            return "open_url";
        if (!start_worker)
            return "start_worker";
        return nullptr;
    }
};

}
