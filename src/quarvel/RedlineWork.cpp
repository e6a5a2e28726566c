#include "quarvel/RedlineWork.h"

#include "document/Redline.h"
#include "document/Guard.h"

#include <utility>

namespace quarvel::app {

RedlineWork::RedlineWork()
    : m_shared(std::make_shared<Shared>())
{
}

void RedlineWork::set_worker(WorkerStart start, std::function<void()> wake)
{
    m_start = std::move(start);
    m_wake = std::move(wake);
}

void RedlineWork::start(std::optional<document::DocumentHandle> const& original, std::optional<document::DocumentHandle> const& modified, comparison::BlacklineMode blackline, Place place, std::vector<std::string>& errors)
{
    start_job(original, modified, blackline, place, {}, errors);
}

void RedlineWork::start(std::optional<document::DocumentHandle> const& original, std::optional<document::DocumentHandle> const& modified, comparison::BlacklineMode blackline, Deliver deliver, std::vector<std::string>& errors)
{
    start_job(original, modified, blackline, Place::Focused, std::move(deliver), errors);
}

void RedlineWork::start_job(std::optional<document::DocumentHandle> const& original, std::optional<document::DocumentHandle> const& modified, comparison::BlacklineMode blackline, Place place, Deliver deliver,
    std::vector<std::string>& errors)
{
    std::string const name = modified && !modified->is_null() ? modified->read()->file_name : std::string();
    std::function<document::OpenDocument()> job;
    auto taken = document::guarded(document::GuardedWork::Redline, name, [&] { job = document::redline_job(original, modified, blackline); });
    if (taken.is_error()) {
        errors.push_back(taken.error().chain());
        if (deliver) {
            std::lock_guard lock(m_shared->mutex);
            m_shared->documents.push_back({ std::nullopt, place, std::move(deliver) });
        }
        return;
    }
    {
        std::lock_guard lock(m_shared->mutex);
        ++m_shared->building;
    }
    ++m_started;
    auto work = [shared = m_shared, job = std::move(job), name, place, deliver = std::move(deliver), wake = m_wake]() mutable {
        std::vector<std::string> failures;
        auto redline = document::guarded_redline(name, job, failures);
        {
            std::lock_guard lock(shared->mutex);
            if (redline || deliver)
                shared->documents.push_back({ std::move(redline), place, std::move(deliver) });
            for (auto& failure : failures)
                shared->failures.push_back(std::move(failure));
            --shared->building;
        }
        if (wake)
            wake();
    };
    if (m_start)
        m_start(std::move(work));
    else
        work();
}

void RedlineWork::open_built(app::DocumentManager& documents, FrameCommands& commands, std::vector<std::string>& errors)
{
    std::vector<Built> built;
    {
        std::lock_guard lock(m_shared->mutex);
        built = std::exchange(m_shared->documents, {});
        for (auto& failure : std::exchange(m_shared->failures, {}))
            errors.push_back(std::move(failure));
    }
    for (auto& redline : built) {
        if (redline.deliver) {
            redline.deliver(std::move(redline.document), documents, commands);
            continue;
        }
        document::DocumentHandle handle;
        if (redline.place == Place::Right) {
            handle = documents.add_loaded(std::move(*redline.document));
            documents.move_right(handle);
        } else {
            handle = document::DocumentHandle::make(std::move(*redline.document));
            documents.open_or_focus(handle);
        }
        commands.push(command::FocusDocument { handle });
    }
}

bool RedlineWork::pending() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->building > 0 || !m_shared->documents.empty();
}

}
