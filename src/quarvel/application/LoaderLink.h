#pragma once

#include "document/PendingFile.h"
#include "document/ServerProtocol.h"
#include "document/Watcher.h"
#include "quarvel/application/Services.h"
#include "stdx/Channel.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quarvel::app {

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
    // Picked files still being read on the dialog's thread.
    size_t reading { 0 };
};

// The application's ends of the loader thread and the folder watcher, and the files waiting
// to be opened: one part of the application, used by the opening, loader-answer and watcher
// steps.
struct LoaderLink {
    stdx::ChannelSender<document::ServerRequest> requests;
    stdx::ChannelReceiver<document::ServerResponse> responses;
    // Shared with the folder watcher thread.
    std::shared_ptr<document::WatcherState> watcher_state;
    // A reset waits for the loader's word: documents loaded before it are dropped.
    bool reset_pending { false };
    // Given or dropped paths, opened in order by the frame loop.
    std::vector<QueuedFile> files_to_open;
    // Files picked in the open dialog, one opened per frame.
    std::shared_ptr<PendingFiles> pending_files { std::make_shared<PendingFiles>() };
    // Starts the open dialog's reading of the picked files (tests run it in place).
    WorkerStart start_worker;
};

}
