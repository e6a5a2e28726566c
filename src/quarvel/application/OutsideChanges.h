#pragma once

#include "document/FileStamp.h"
#include "document/OpenDocument.h"
#include "rendering/MonotonicTime.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::app {

class Application;

// Open documents whose files another program replaced or removed. Once a second the files of
// the documents read from disk are looked at: a replaced file is read again when its document
// has no unsaved changes, and the user is asked otherwise; a removed file is told of, and its
// document stays open with its content, counting as unsaved.
class OutsideChanges {
public:
    static constexpr std::chrono::milliseconds check_interval { 1000 };

    // Looks at the files when the interval has passed since the last look; true when a file
    // changed or went.
    bool check(Application&, rendering::MonotonicTime now);
    // Looks at the files now; true when a file changed or went.
    bool check_now(Application&);
    // Seconds from `now` to the next look.
    double seconds_to_next_check(rendering::MonotonicTime now) const;

    // Reads the document's file again, in place of what it shows.
    void reload(Application&, document::DocumentHandle const&);
    // Whether a document the loader read is the reload of an open one: then the open record
    // takes its content, keeping its tab and view, the status bar says so, and true.
    bool take_reload(Application&, document::OpenDocument&);
    // The reload of this path failed: true when it was one.
    bool reload_failed(std::string const& path);
    // A save found the document's file changed and asks the user: the file as it now is is
    // not asked about a second time.
    void asked_about(document::DocumentHandle const&);

private:
    // A file state the user was told of or asked about, so that it is not told again.
    struct Seen {
        document::WeakDocumentHandle document;
        std::optional<document::FileStamp> stamp;
    };
    void file_changed(Application&, document::DocumentHandle const&, std::optional<document::FileStamp> const& now_on_disk);

    rendering::MonotonicTime m_last_check {};
    std::vector<Seen> m_seen;
    std::vector<std::string> m_reloading;
};

}
