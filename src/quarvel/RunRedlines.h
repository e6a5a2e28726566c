#pragma once

#include "comparison/RedlineMarks.h"
#include "quarvel/DocumentManager.h"
#include "quarvel/FrameCommands.h"
#include "quarvel/RedlineWork.h"
#include "rendering/MonotonicTime.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::app {

// The redline tab of each document the assistant's runs edited, against the document as it was
// before its first recorded edit: one tab per document, built again after each later run, kept
// in step with later edits once they stand still, and closed when every edit is undone. Each is
// built on a worker and shown in a frame after.
class RunRedlines {
public:
    // Edits that stood still this long are redlined again.
    static constexpr std::chrono::milliseconds settle_time { 1000 };

    // After a run that edited the document: its redline tab built anew, or a new tab in the
    // pane to the right; either asks for the focus.
    void show(RedlineWork&, document::DocumentHandle const& edited, comparison::BlacklineMode, std::vector<std::string>& errors);
    // Once a frame: redlines whose documents changed since they were built.
    void keep_current(app::DocumentManager&, RedlineWork&, rendering::MonotonicTime now, comparison::BlacklineMode, std::vector<std::string>& errors);

private:
    struct Entry {
        document::WeakDocumentHandle source;
        // None until the first is built.
        document::WeakDocumentHandle redline;
        // The source's change count the redline was built from.
        uint64_t built_from { 0 };
        // A redline of it is being built.
        bool building { false };
    };
    // A redline built from the source at `asked_at`: into its tab, or a new one when a run
    // asked for it (`commands`).
    void take(app::DocumentManager&, FrameCommands* commands, document::WeakDocumentHandle const& source, uint64_t asked_at, std::optional<document::OpenDocument> built);
    std::vector<Entry> m_entries;
};

}
