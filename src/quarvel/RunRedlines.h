#pragma once

#include "comparison/RedlineMarks.h"
#include "document/DocumentManager.h"
#include "quarvel/FrameCommands.h"
#include "rendering/MonotonicTime.h"

#include <chrono>
#include <vector>

namespace quarvel::app {

// The redline tab of each document the assistant's runs edited, against the document as it was
// before its first recorded edit: one tab per document, built again after each later run, kept
// in step with later edits once they stand still, and closed when every edit is undone.
class RunRedlines {
public:
    // Edits that stood still this long are redlined again.
    static constexpr std::chrono::milliseconds settle_time { 1000 };

    // After a run that edited the document: its redline tab built anew, or a new tab in the
    // pane to the right; either asks for the focus.
    void show(document::DocumentManager&, FrameCommands&, document::DocumentHandle const& edited, comparison::BlacklineMode);
    // Once a frame: redlines whose documents changed since they were built.
    void keep_current(document::DocumentManager&, rendering::MonotonicTime now, comparison::BlacklineMode);

private:
    struct Entry {
        document::WeakDocumentHandle source;
        document::WeakDocumentHandle redline;
        // The source's change count the redline was built from.
        uint64_t built_from { 0 };
    };
    std::vector<Entry> m_entries;
};

}
