#include "document/RecoveryWriter.h"

#include "document/Guard.h"
#include "stdx/Allocator.h"
#include "stdx/Concat.h"
#include "stdx/Quoted.h"

#include <algorithm>
#include <ctime>
#include <pthread.h>

namespace quarvel::document {

namespace {

class LiveBodySlices;

// What a copy is taken from: a snapshot of the document under its read lock, its body's blocks
// perhaps left to be copied as they are written.
struct CopySnapshot {
    std::optional<docx::Docx> model;
    std::unique_ptr<LiveBodySlices> slices;
    RecoveryEntry entry;
    uint64_t change_count { 0 };
    RecoveryWriter::Clock::time_point taken_at {};
};

// Documents whose unsaved edits a copy can hold: a model that is written as a package.
bool wants_copy(OpenDocument const& document)
{
    return document.has_unsaved_changes() && !document.is_pdf && !document.locked;
}

// A snapshot is taken only while no edit waits for the lock; a lock still busy by the
// deadline leaves the copy as it is.
std::optional<DocumentHandle::ReadGuard> read_before(DocumentHandle const& handle, RecoveryWriter::Clock::time_point deadline)
{
    while (true) {
        if (auto guard = handle.try_read())
            return guard;
        if (RecoveryWriter::Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The blocks of a document's body for its copy, a slice at a time, each cloned under a short
// read lock while the document is still at the snapshot's change; once it changed, or its lock
// stayed busy for `wait`, an error.
class LiveBodySlices final : public docx::BodySlices {
public:
    LiveBodySlices(DocumentHandle handle, uint64_t change_count, rendering::MonotonicTime stamp, size_t blocks, RecoveryWriter::Clock::duration wait)
        : m_handle(std::move(handle))
        , m_change_count(change_count)
        , m_stamp(stamp)
        , m_blocks(blocks)
        , m_wait(wait)
    {
    }

    stdx::ErrorOr<std::span<docx::Element const>> next() override
    {
        m_slice.clear();
        if (m_next >= m_blocks)
            return std::span<docx::Element const>();
        auto document = read_before(m_handle, RecoveryWriter::Clock::now() + m_wait);
        if (!document) {
            m_given_up = true;
            return stdx::Report("the document stayed busy while its copy was written");
        }
        auto const& body = (*document)->docx.document.body.children;
        if ((*document)->change_count() != m_change_count || (*document)->stamp() != m_stamp || body.size() != m_blocks) {
            m_given_up = true;
            return stdx::Report("the document changed while its copy was written");
        }
        size_t const end = std::min(m_blocks, m_next + RecoveryWriter::body_slice_blocks);
        m_slice.reserve(end - m_next);
        for (size_t i = m_next; i < end; ++i)
            m_slice.push_back(body[i].clone());
        m_next = end;
        return std::span<docx::Element const>(m_slice);
    }

    // It ended because the document changed or stayed busy, not for a fault of the copy.
    bool given_up() const { return m_given_up; }

private:
    DocumentHandle m_handle;
    uint64_t m_change_count;
    rendering::MonotonicTime m_stamp;
    size_t m_blocks;
    RecoveryWriter::Clock::duration m_wait;
    size_t m_next { 0 };
    docx::ElementList m_slice;
    bool m_given_up { false };
};

}

RecoveryWriter::RecoveryWriter(std::unique_ptr<RecoveryRun> run, RecoveryWriterOptions options)
    : m_options(std::move(options))
    , m_run(std::move(run))
    , m_folder(m_run ? m_run->folder() : std::string())
{
    m_thread = std::thread([this] { this->run(); });
    pthread_setname_np(m_thread.native_handle(), "Recovery");
}

RecoveryWriter::~RecoveryWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wakeup.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

std::string RecoveryWriter::folder() const
{
    return m_folder;
}

void RecoveryWriter::track(std::span<DocumentHandle const> documents)
{
    std::vector<Seen> seen;
    seen.reserve(documents.size());
    for (auto const& handle : documents) {
        auto document = handle.read();
        seen.push_back({ handle, wants_copy(*document), document->change_count(), document->stamp() });
    }
    if (seen == m_seen)
        return;
    m_seen = std::move(seen);
    {
        std::lock_guard lock(m_mutex);
        for (auto& tracked : m_tracked)
            tracked.open = false;
        for (auto const& document : m_seen) {
            auto found = std::find_if(m_tracked.begin(), m_tracked.end(), [&](Tracked const& tracked) { return tracked.document.lock() == document.handle; });
            if (found == m_tracked.end()) {
                m_tracked.push_back({ document.handle.weak(), m_next_number++ });
                found = m_tracked.end() - 1;
            }
            found->open = true;
            found->unsaved = document.unsaved;
            found->change_count = document.change_count;
            found->last_edit = document.last_edit;
            if (found->wants_write() && !found->behind_since)
                found->behind_since = Clock::now();
            else if (!found->wants_write())
                found->behind_since.reset();
        }
        // A closed document with nothing on disk is forgotten at once.
        std::erase_if(m_tracked, [](Tracked const& tracked) { return !tracked.open && !tracked.copied_count; });
    }
    m_wakeup.notify_all();
}

void RecoveryWriter::adopt(DocumentHandle const& handle, std::shared_ptr<EndedRun> from, RecoveryEntry const& entry)
{
    bool unsaved = false;
    uint64_t change_count = 0;
    {
        auto document = handle.read();
        unsaved = wants_copy(*document);
        change_count = document->change_count();
    }
    {
        std::lock_guard lock(m_mutex);
        uint64_t const number = m_next_number++;
        // The moved copy holds the document as it is now.
        Tracked tracked;
        tracked.document = handle.weak();
        tracked.number = number;
        tracked.unsaved = unsaved;
        tracked.change_count = change_count;
        tracked.copied_count = change_count;
        tracked.copied_at = Clock::now();
        m_tracked.push_back(std::move(tracked));
        m_adoptions.push_back({ number, std::move(from), entry });
    }
    m_wakeup.notify_all();
}

void RecoveryWriter::mark_settled()
{
    {
        std::lock_guard lock(m_mutex);
        m_settle = true;
    }
    m_wakeup.notify_all();
}

std::vector<std::string> RecoveryWriter::take_failures()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_failures, {});
}

void RecoveryWriter::fail(std::string failure)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_told.insert(failure).second)
            return;
        m_failures.push_back(std::move(failure));
    }
    if (m_options.wake)
        m_options.wake();
}

RecoveryWriter::Clock::time_point RecoveryWriter::due_at(Tracked const& tracked, Clock::time_point now) const
{
    Clock::time_point at = now;
    // A copy that is no longer wanted goes at once. One behind comes an interval after the
    // last (the first at once), at a pause in typing, but no later than an interval after the
    // first edit it misses.
    if (!tracked.wants_drop()) {
        auto const behind = tracked.behind_since.value_or(now);
        auto const earliest = tracked.copied_at ? *tracked.copied_at + m_options.interval : behind;
        auto const quiet = std::min(tracked.last_edit + recovery_typing_pause, behind + m_options.interval);
        at = std::max({ now, earliest, quiet });
    }
    if (tracked.retry_at)
        at = std::max(at, *tracked.retry_at);
    return at;
}

std::optional<RecoveryWriter::Clock::time_point> RecoveryWriter::next_due(Clock::time_point now) const
{
    if (m_settle || !m_adoptions.empty())
        return now;
    std::optional<Clock::time_point> due;
    for (auto const& tracked : m_tracked) {
        if (!tracked.wants_drop() && !tracked.wants_write())
            continue;
        auto const at = due_at(tracked, now);
        due = due ? std::min(*due, at) : at;
    }
    return due;
}

void RecoveryWriter::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        auto const now = Clock::now();
        auto due = next_due(now);
        if (due && *due <= now) {
            lock.unlock();
            bool const caught_up = pass(false, now + std::chrono::seconds(2));
            lock.lock();
            // A document whose lock stayed busy is tried again a little later.
            if (!caught_up && !m_stop)
                m_wakeup.wait_for(lock, std::chrono::milliseconds(200));
            continue;
        }
        if (due)
            m_wakeup.wait_until(lock, *due);
        else
            m_wakeup.wait(lock);
    }
}

bool RecoveryWriter::pass(bool forced, Clock::time_point deadline)
{
    std::vector<std::pair<WeakDocumentHandle, uint64_t>> due;
    {
        std::lock_guard lock(m_mutex);
        auto const now = Clock::now();
        for (auto const& tracked : m_tracked) {
            if (forced ? tracked.open && tracked.unsaved : tracked.wants_write() && due_at(tracked, now) <= now)
                due.emplace_back(tracked.document, tracked.number);
        }
    }

    {
        // Another pass holds the files (a flush while the thread writes): the rest waits.
        std::unique_lock disk(m_disk, deadline);
        if (!disk.owns_lock() || !m_run)
            return false;
        std::vector<uint64_t> drops;
        std::vector<Adoption> adoptions;
        bool settle = false;
        {
            std::lock_guard lock(m_mutex);
            auto const now = Clock::now();
            for (auto const& tracked : m_tracked) {
                if (tracked.wants_drop() && (forced || due_at(tracked, now) <= now))
                    drops.push_back(tracked.number);
            }
            adoptions = std::exchange(m_adoptions, {});
            settle = std::exchange(m_settle, false);
        }
        for (auto number : drops) {
            auto dropped = m_run->drop(number);
            if (dropped.is_error()) {
                fail(dropped.error().chain());
                postpone(number);
                continue;
            }
            std::lock_guard lock(m_mutex);
            for (auto& tracked : m_tracked) {
                if (tracked.number == number) {
                    tracked.copied_count.reset();
                    tracked.copied_at.reset();
                    tracked.retry_at.reset();
                    tracked.behind_since.reset();
                }
            }
            std::erase_if(m_tracked, [](Tracked const& tracked) { return !tracked.open && !tracked.copied_count; });
        }
        for (auto& adoption : adoptions) {
            auto moved = m_run->adopt(adoption.number, adoption.entry, adoption.from->copy_path(adoption.entry));
            if (moved.is_error()) {
                fail(moved.error().chain());
                // The old copy stays where it was; this run writes one of its own.
                std::lock_guard lock(m_mutex);
                for (auto& tracked : m_tracked) {
                    if (tracked.number == adoption.number) {
                        tracked.copied_count.reset();
                        tracked.copied_at.reset();
                    }
                }
                continue;
            }
            if (auto forgotten = adoption.from->forget(adoption.entry.copy); forgotten.is_error())
                fail(forgotten.error().chain());
        }
        if (settle) {
            if (auto marked = m_run->mark_settled(); marked.is_error())
                fail(marked.error().chain());
        }
    }

    bool caught_up = true;
    for (auto const& [weak, number] : due) {
        auto handle = weak.lock();
        if (handle.is_null())
            continue;
        caught_up = write_copy(handle, number, forced, deadline) && caught_up;
    }
    return caught_up;
}

void RecoveryWriter::postpone(uint64_t number)
{
    // Tried again after the interval, not at once.
    std::lock_guard lock(m_mutex);
    for (auto& tracked : m_tracked) {
        if (tracked.number == number)
            tracked.retry_at = Clock::now() + m_options.interval;
    }
}

bool RecoveryWriter::copies_sliced(size_t blocks, bool forced, bool given_up, Clock::duration since_last_edit, bool overdue)
{
    return !forced && blocks >= sliced_body_blocks && !(given_up && (since_last_edit < recovery_typing_pause || overdue));
}

bool RecoveryWriter::write_copy(DocumentHandle const& handle, uint64_t number, bool forced, Clock::time_point deadline)
{
    auto copied_count = [&]() -> std::optional<uint64_t> {
        std::lock_guard lock(m_mutex);
        for (auto const& tracked : m_tracked) {
            if (tracked.number == number)
                return tracked.copied_count;
        }
        return std::nullopt;
    };
    // Whether a copy taken a slice at a time was given up; since when the document is not
    // edited, and whether the copy is an interval behind.
    struct GivenUp {
        bool given_up { false };
        Clock::duration since_last_edit { Clock::duration::max() };
        bool overdue { false };
    };
    auto given_up = [&] {
        std::lock_guard lock(m_mutex);
        auto tracked = std::find_if(m_tracked.begin(), m_tracked.end(), [&](Tracked const& entry) { return entry.number == number; });
        if (tracked == m_tracked.end() || !tracked->slices_given_up)
            return GivenUp {};
        auto const now = Clock::now();
        return GivenUp { true, now - tracked->last_edit, tracked->behind_since && now - *tracked->behind_since >= m_options.interval };
    };
    CopySnapshot snapshot;
    std::string name;
    {
        auto document = read_before(handle, deadline);
        if (!document)
            return false;
        if (!wants_copy(**document))
            return true;
        snapshot.change_count = (*document)->change_count();
        snapshot.taken_at = Clock::now();
        // Forced, a document is looked at whatever the interface thread told; its copy may
        // hold this change already.
        if (forced && copied_count() == snapshot.change_count)
            return true;
        name = (*document)->file_name;
        snapshot.entry.name = name;
        snapshot.entry.original = (*document)->path;
        snapshot.entry.original_stamp = (*document)->file_stamp;
        size_t const blocks = (*document)->docx.document.body.children.size();
        auto const before = given_up();
        bool const sliced = copies_sliced(blocks, forced, before.given_up, before.since_last_edit, before.overdue);
        auto cloned = document::guarded(document::GuardedWork::Recovery, name, [&] {
            if (sliced) {
                snapshot.model.emplace((*document)->docx.clone_without_body());
                snapshot.slices = std::make_unique<LiveBodySlices>(handle, snapshot.change_count, (*document)->stamp(), blocks, std::max(deadline - snapshot.taken_at, Clock::duration(std::chrono::seconds(1))));
            } else {
                snapshot.model.emplace((*document)->docx.clone());
            }
        });
        if (cloned.is_error()) {
            fail(cloned.error().chain());
            postpone(number);
            return true;
        }
    }
    snapshot.entry.copied_at = int64_t(std::time(nullptr));

    // The copy's blocks came from this thread's arena: handed back to the system as they go,
    // or the arena would keep them after every copy.
    struct DropModel {
        CopySnapshot& snapshot;
        ~DropModel()
        {
            stdx::free_with_arenas_trimmed([&] {
                snapshot.slices.reset();
                snapshot.model.reset();
            });
        }
    } drop_model { snapshot };

    std::unique_lock disk(m_disk, deadline);
    if (!disk.owns_lock() || !m_run)
        return false;
    // Another pass may have written a newer snapshot meanwhile, or the document no longer
    // wants one.
    {
        std::lock_guard lock(m_mutex);
        auto tracked = std::find_if(m_tracked.begin(), m_tracked.end(), [&](Tracked const& entry) { return entry.number == number; });
        if (tracked == m_tracked.end() || !tracked->open || !tracked->unsaved)
            return true;
        if (tracked->copied_count && *tracked->copied_count >= snapshot.change_count)
            return true;
    }
    // The package goes into the copy's file as it is serialised.
    std::optional<stdx::Report> unserialised;
    auto kept = m_run->keep_written(number, std::move(snapshot.entry), [&](int fd) -> stdx::ErrorOr<void> {
        auto serialised = document::guarded(document::GuardedWork::Recovery, name, [&] {
            auto saved = snapshot.model->save_into(fd, docx::Docx::SaveMode::SaveAs, snapshot.slices.get());
            if (saved.is_error())
                throw std::runtime_error(saved.error().chain());
        });
        if (serialised.is_error())
            unserialised = serialised.error();
        return serialised;
    });
    if (kept.is_error()) {
        if (snapshot.slices && snapshot.slices->given_up()) {
            // Not a failure: the copy is taken again once the document is due.
            std::lock_guard lock(m_mutex);
            for (auto& tracked : m_tracked) {
                if (tracked.number == number)
                    tracked.slices_given_up = true;
            }
            return true;
        }
        fail(unserialised ? unserialised->chain() : stdx::concat({ stdx::quoted(name), ": ", kept.error().chain() }));
        postpone(number);
        return true;
    }
    std::lock_guard lock(m_mutex);
    for (auto& tracked : m_tracked) {
        if (tracked.number == number) {
            tracked.copied_count = snapshot.change_count;
            tracked.copied_at = Clock::now();
            tracked.retry_at.reset();
            tracked.slices_given_up = false;
            // Edits made while the copy was written are behind since its snapshot.
            if (tracked.change_count == snapshot.change_count)
                tracked.behind_since.reset();
            else
                tracked.behind_since = snapshot.taken_at;
        }
    }
    return true;
}

bool RecoveryWriter::flush(Clock::time_point deadline)
{
    return pass(true, deadline);
}

void RecoveryWriter::finish()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_tracked.clear();
        m_adoptions.clear();
    }
    m_wakeup.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard disk(m_disk);
    if (m_run) {
        m_run->remove();
        m_run.reset();
    }
}

}
