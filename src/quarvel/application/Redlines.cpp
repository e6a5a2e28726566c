#include "document/Redline.h"
#include "quarvel/Application.h"
#include "stdx/Guard.h"

namespace quarvel::app {

void Application::start_redline()
{
    std::string const name = modified && !modified->is_null() ? modified->read()->file_name : std::string();
    // The copies are the only work on the window's thread; the comparison runs on the worker.
    std::function<document::OpenDocument()> job;
    auto copied = stdx::guarded(stdx::GuardedWork::Redline, name, [&] { job = document::redline_job(original, modified, blackline_mode()); });
    if (copied.is_error()) {
        messages.errors.push_back(copied.error().chain());
        return;
    }
    {
        std::lock_guard lock(background.built_redlines->mutex);
        ++background.built_redlines->building;
    }
    loader.start_worker([built = background.built_redlines, job = std::move(job), name, wake = wake_window] {
        std::vector<std::string> failures;
        auto redline = document::guarded_redline(name, job, failures);
        {
            std::lock_guard lock(built->mutex);
            if (redline)
                built->documents.push_back(std::move(*redline));
            for (auto& failure : failures)
                built->failures.push_back(std::move(failure));
            --built->building;
        }
        if (wake)
            wake();
    });
    // A worker that ran in place (tests) built it already: shown in this frame, as before.
    open_built_redlines();
}

void Application::open_built_redlines()
{
    std::vector<document::OpenDocument> documents;
    {
        std::lock_guard lock(background.built_redlines->mutex);
        documents = std::exchange(background.built_redlines->documents, {});
        for (auto& failure : std::exchange(background.built_redlines->failures, {}))
            messages.errors.push_back(std::move(failure));
    }
    for (auto& redline : documents) {
        auto made = document::DocumentHandle::make(std::move(redline));
        document_manager.open_or_focus(made);
        commands.push(command::FocusDocument { made });
    }
}

void Application::frame_step_open_built_redlines(Frame&, FrameHost&)
{
    open_built_redlines();
}

}
