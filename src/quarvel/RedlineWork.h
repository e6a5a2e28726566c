#pragma once

#include "comparison/RedlineMarks.h"
#include "quarvel/DocumentManager.h"
#include "quarvel/FrameCommands.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::app {

// Redlines built on a worker and opened on the window's thread in a frame after: the window
// takes only what the comparison reads of the sides (no model is copied there) and answers
// while it runs; the worker wakes it when the redline is built.
class RedlineWork {
public:
    // Runs a job on a worker thread.
    using WorkerStart = std::function<void(std::function<void()>)>;

    // Where a built redline opens: focused where it would open anyway, or in the pane right of
    // the focused tab.
    enum class Place : uint8_t {
        Focused,
        Right,
    };

    // Takes a built redline on the window's thread, or nothing when it could not be built.
    using Deliver = std::function<void(std::optional<document::OpenDocument>, app::DocumentManager&, FrameCommands&)>;

    RedlineWork();
    // Jobs run through `start` (in place until it is set) and `wake` is called when one ends.
    void set_worker(WorkerStart start, std::function<void()> wake);

    // The redline of the sides, built on a worker; nothing built when the sides cannot be read
    // (the reason among `errors`).
    void start(std::optional<document::DocumentHandle> const& original, std::optional<document::DocumentHandle> const& modified, comparison::BlacklineMode, Place, std::vector<std::string>& errors);
    // The same, handed to `deliver` in the frame it is taken up, whether it was built or not.
    void start(std::optional<document::DocumentHandle> const& original, std::optional<document::DocumentHandle> const& modified, comparison::BlacklineMode, Deliver deliver, std::vector<std::string>& errors);
    // The redlines built since, opened where they were asked for and focused; failures to
    // `errors`.
    void open_built(app::DocumentManager&, FrameCommands&, std::vector<std::string>& errors);
    // A redline is being built or waits to be opened.
    bool pending() const;
    // Redlines started since this was made.
    uint64_t started() const { return m_started; }

private:
    struct Built {
        std::optional<document::OpenDocument> document;
        Place place { Place::Focused };
        Deliver deliver;
    };
    void start_job(std::optional<document::DocumentHandle> const& original, std::optional<document::DocumentHandle> const& modified, comparison::BlacklineMode, Place, Deliver, std::vector<std::string>& errors);
    struct Shared {
        mutable std::mutex mutex;
        std::vector<Built> documents;
        std::vector<std::string> failures;
        size_t building { 0 };
    };
    std::shared_ptr<Shared> m_shared;
    WorkerStart m_start;
    std::function<void()> m_wake;
    uint64_t m_started { 0 };
};

}
