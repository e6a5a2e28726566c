#include "pictures/Pictures.h"

#include "pictures/Animations.h"

#include "pdf/ParsedPdf.h"
#include "stdx/SipHash.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <sys/resource.h>
#include <unistd.h>

namespace quarvel::pictures {

namespace {

// What MuPDF may hold while it decodes one picture on the worker.
constexpr uint64_t worker_mupdf_memory = uint64_t(384) << 20;
// A picture shown this recently keeps its texture whatever the budget says: it is on screen.
constexpr auto shown_lately = std::chrono::seconds(1);
// How often end_frame lets go of the buffers it no longer sees.
constexpr auto sweep_every = std::chrono::milliseconds(250);

// The first time from `from` on that lies a whole number of steps after `epoch`.
Clock::time_point on_step(Clock::time_point epoch, Clock::time_point from, Clock::duration step)
{
    if (step <= Clock::duration::zero() || from <= epoch)
        return std::max(from, epoch);
    return epoch + step * ((from - epoch + step - Clock::duration(1)) / step);
}

}

uint32_t decoded_side(uint32_t pixels, uint32_t max_texture_side)
{
    // 64 times the powers of the square root of two, rounded up.
    static constexpr uint32_t steps[] = { 64, 91, 128, 182, 256, 363, 512, 725, 1024, 1449, 2048, 2897, 4096, 5793, 8192, 11586, 16384, 23171, 32768 };
    uint32_t side = steps[std::size(steps) - 1];
    for (uint32_t step : steps) {
        if (step >= pixels) {
            side = step;
            break;
        }
    }
    return std::min(side, std::max<uint32_t>(1, max_texture_side));
}

Pictures::Pictures(TextureStore& store, PicturesOptions options)
    : m_store(store)
    , m_options(std::move(options))
{
    m_worker = std::thread([this] { work(); });
}

Pictures::~Pictures()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        if (m_current)
            m_current->stop();
    }
    m_changed.notify_all();
    m_worker.join();
    for (auto const& upload : m_uploads) {
        for (auto const& texture : upload.textures)
            m_store.release(texture.id);
    }
    for (auto& [key, entry] : m_entries) {
        for (auto const& texture : entry.textures)
            m_store.release(texture.id);
    }
}

std::string const& Pictures::key_of(std::string_view uri, std::shared_ptr<std::string const> const& bytes, std::string& made)
{
    void const* address = bytes.get();
    if (auto seen = m_seen.find(address); seen != m_seen.end() && bytes && seen->second.bytes.lock() == bytes && seen->second.key.starts_with(uri)
        && seen->second.key.size() == uri.size() + 17)
        return seen->second.key;
    char hash[18];
    std::snprintf(hash, sizeof hash, "#%016llx", static_cast<unsigned long long>(stdx::siphash13(bytes ? std::string_view(*bytes) : std::string_view {})));
    made.assign(uri).append(hash);
    if (!bytes)
        return made;
    auto& slot = m_seen[address];
    slot = Seen { bytes, made };
    return slot.key;
}

Shown Pictures::show(std::string_view uri, std::shared_ptr<std::string const> const& bytes, uint32_t pixels, Clock::time_point now)
{
    std::string made;
    std::string const& key = key_of(uri, bytes, made);
    auto [found, added] = m_entries.try_emplace(key);
    Entry& entry = found->second;
    entry.last_shown = now;
    if (bytes)
        entry.source = bytes;
    if (added) {
        if (!bytes || bytes->empty())
            entry.failed = Shown::State::Unreadable;
        else if (bytes->size() > m_options.limits.max_bytes)
            entry.failed = Shown::State::Refused;
    }
    Shown shown;
    shown.width = entry.width;
    shown.height = entry.height;
    bool const has_texture = !entry.textures.empty();
    if (has_texture) {
        auto const at = frame_at(entry, now);
        size_t const frame = at.index;
        shown.animating = at.next.has_value();
        if (frame != entry.shown_frame)
            ++m_frames_turned;
        entry.shown_frame = frame;
        shown.texture = entry.textures[frame];
    }
    if (!has_texture && entry.failed != Shown::State::Decoding) {
        shown.state = entry.failed;
        return shown;
    }
    uint32_t const side = decoded_side(pixels, m_store.max_texture_side());
    bool const larger = !has_texture || (!entry.whole && side > entry.texture_side);
    if (larger && side > entry.waiting_side && (entry.failed_side == 0 || side < entry.failed_side))
        ask(found->first, entry, bytes, side, now);
    shown.sharpening = has_texture && entry.waiting_side > entry.texture_side;
    shown.state = has_texture ? Shown::State::Ready : Shown::State::Decoding;
    return shown;
}

void Pictures::ask(std::string const& key, Entry& entry, std::shared_ptr<std::string const> const& bytes, uint32_t side, Clock::time_point now)
{
    entry.waiting_side = side;
    ++m_decodes;
    // An animation may take up to its frame limit: pictures off screen make room for it first.
    if (bytes && (is_gif(*bytes) || is_webp(*bytes)))
        make_room(m_options.limits.frames.bytes, now, &key);
    {
        std::lock_guard lock(m_mutex);
        // A smaller decode of the same picture still waiting is not needed any more.
        std::erase_if(m_jobs, [&](Job const& job) { return job.key == key; });
        m_jobs.push_back({ key, bytes, side });
    }
    m_changed.notify_all();
}

void Pictures::work()
{
    // Decoding yields to the window's thread: a long fill must not delay the keys typed meanwhile.
    (void)::setpriority(PRIO_PROCESS, ::gettid(), 10);
    // MuPDF's decodes on this thread are held to less than a document's.
    auto limits = pdf::thread_limits();
    limits.memory_bytes = worker_mupdf_memory;
    pdf::set_thread_limits(limits);
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [&] { return m_stopping || (!m_jobs.empty() && m_uploading == 0 && m_finished.empty()); });
        if (m_stopping)
            return;
        // The picture asked last first: it is the one in view.
        Job job = std::move(m_jobs.back());
        m_jobs.pop_back();
        // The frames an animation may keep: what all pictures leave of the budget now. One
        // decode runs at a time, so what it takes is counted before the next starts.
        auto const frames = frames_left();
        stdx::WorkBudget budget(budget_limits(m_options.limits));
        m_current = &budget;
        m_running = true;
        lock.unlock();
        auto decoded = [&]() -> stdx::ErrorOr<DecodedPicture> {
            try {
                return decode_picture(*job.bytes, job.side, budget, m_options.isolation, frames);
            } catch (std::bad_alloc const&) {
                budget.exceed(stdx::WorkBudget::Limit::Memory);
                return stdx::Report("out of memory while decoding the picture");
            } catch (std::exception const& error) {
                return stdx::Report(std::string("the picture could not be decoded: ") + error.what());
            }
        }();
        job.bytes.reset();
        uint64_t bytes = 0;
        if (!decoded.is_error()) {
            for (auto const& frame : decoded.value().frames)
                bytes += frame.image.pixels.size();
        }
        lock.lock();
        m_current = nullptr;
        m_finished.push_back({ std::move(job.key), job.side, std::move(decoded), budget.exceeded(), bytes });
        lock.unlock();
        if (m_options.wake)
            m_options.wake();
        // Idle only once the window was woken, so that a settled worker has told of all it did.
        lock.lock();
        m_running = false;
        m_changed.notify_all();
    }
}

void Pictures::take_finished(Clock::time_point now)
{
    std::vector<Finished> finished;
    {
        // Held from here on as frames waiting to go up: the worker's next decode counts them.
        std::lock_guard lock(m_mutex);
        finished.swap(m_finished);
        for (auto const& one : finished)
            m_upload_bytes += one.bytes;
        m_held = held_bytes();
        m_uploading = m_upload_bytes;
    }
    // The worker waits for what it finished to be taken before it decodes again.
    if (!finished.empty())
        m_changed.notify_all();
    for (auto& one : finished)
        take(one, now);
    upload_some(now);
    publish_held();
    if (!m_uploads.empty() && m_options.wake)
        m_options.wake();
}

size_t Pictures::uploads_waiting() const
{
    size_t frames = 0;
    for (auto const& upload : m_uploads)
        frames += upload.picture.frames.size() - upload.textures.size();
    return frames;
}

void Pictures::take(Finished& finished, Clock::time_point now)
{
    auto found = m_entries.find(finished.key);
    // Let go while it decoded: shown again, it is asked again.
    if (found == m_entries.end()) {
        m_upload_bytes -= finished.bytes;
        return;
    }
    Entry& entry = found->second;
    if (finished.decoded.is_error() || finished.decoded.value().frames.empty()) {
        m_upload_bytes -= finished.bytes;
        if (entry.waiting_side == finished.side)
            entry.waiting_side = 0;
        // A larger decode that failed leaves the smaller texture and is not asked again.
        if (!entry.textures.empty())
            entry.failed_side = finished.side;
        else
            entry.failed = finished.exceeded != stdx::WorkBudget::Limit::None ? Shown::State::Refused : Shown::State::Unreadable;
        return;
    }
    // Still waited for until its frames are up: no other decode of this side is asked.
    auto& picture = finished.decoded.value();
    // Counted already; pictures off screen go while all of them are past the budget.
    make_room(0, now, &finished.key);
    m_uploads.push_back(Upload { finished.key, finished.side, std::move(picture), {}, {}, 0, false, finished.bytes, 0, 0 });
}

void Pictures::upload_some(Clock::time_point now)
{
    uint64_t used = 0;
    bool made = false;
    while (!m_uploads.empty()) {
        Upload& upload = m_uploads.front();
        while (!upload.stopped && upload.textures.size() < upload.picture.frames.size()) {
            auto& frame = upload.picture.frames[upload.textures.size()];
            uint64_t const size = frame.image.pixels.size();
            if (made && used + size > m_options.upload_budget)
                return;
            auto texture = m_store.upload(frame.image);
            made = true;
            if (!texture) {
                upload.stopped = true;
                break;
            }
            used += size;
            // The texture holds the frame from here on.
            if (upload.textures.empty()) {
                upload.first_width = frame.image.width;
                upload.first_height = frame.image.height;
            }
            std::vector<uint8_t>().swap(frame.image.pixels);
            upload.textures.push_back(*texture);
            upload.delays.push_back(frame.delay);
            upload.bytes += size;
        }
        Upload done = std::move(upload);
        m_uploads.pop_front();
        install(done, now);
    }
}

void Pictures::install(Upload& upload, Clock::time_point now)
{
    m_upload_bytes -= upload.held;
    auto found = m_entries.find(upload.key);
    if (found == m_entries.end()) {
        // Let go while its frames went up.
        for (auto const& texture : upload.textures)
            m_store.release(texture.id);
        return;
    }
    Entry& entry = found->second;
    if (entry.waiting_side == upload.side)
        entry.waiting_side = 0;
    if (upload.textures.empty()) {
        if (entry.textures.empty())
            entry.failed = Shown::State::Unreadable;
        return;
    }
    // A larger decode goes on with the animation where it stands; a new one starts on the
    // next beat.
    if (entry.textures.empty()) {
        if (!m_animation_epoch && upload.textures.size() > 1)
            m_animation_epoch = now;
        entry.started = m_animation_epoch ? on_step(*m_animation_epoch, now, m_options.animation_beat) : now;
    }
    size_t const shown_frame = entry.shown_frame;
    release(entry);
    entry.shown_frame = std::min(shown_frame, upload.textures.size() - 1);
    entry.textures = std::move(upload.textures);
    entry.delays = std::move(upload.delays);
    entry.plays = upload.picture.plays;
    entry.bytes = upload.bytes;
    m_texture_bytes += upload.bytes;
    entry.texture_side = upload.side;
    entry.whole = uint32_t(std::max(upload.first_width, upload.first_height)) < upload.side;
    entry.width = upload.picture.width;
    entry.height = upload.picture.height;
}

void Pictures::release(Entry& entry)
{
    for (auto const& texture : entry.textures)
        m_store.release(texture.id);
    m_texture_bytes -= entry.bytes;
    entry.textures.clear();
    entry.textures.shrink_to_fit();
    entry.delays = {};
    entry.delays.clear();
    entry.shown_frame = 0;
    entry.bytes = 0;
}

Pictures::FrameAt Pictures::frame_at(Entry const& entry, Clock::time_point now)
{
    if (entry.textures.size() < 2)
        return {};
    Clock::duration cycle {};
    for (auto delay : entry.delays)
        cycle += delay;
    if (cycle <= Clock::duration::zero())
        return {};
    Clock::duration const elapsed = std::max(now - entry.started, Clock::duration::zero());
    auto const played = uint64_t(elapsed / cycle);
    // Played through as often as it asks: its last frame stays.
    if (entry.plays != 0 && played >= entry.plays)
        return { entry.textures.size() - 1, std::nullopt };
    Clock::time_point const cycle_start = entry.started + cycle * int64_t(played);
    Clock::time_point ends = cycle_start;
    for (size_t index = 0; index < entry.delays.size(); ++index) {
        ends += entry.delays[index];
        if (now < ends)
            return { index, ends };
    }
    return { entry.textures.size() - 1, cycle_start + cycle };
}

bool Pictures::on_screen(Entry const& entry, Clock::time_point now) const
{
    return (m_frame_time && entry.last_shown >= *m_frame_time) || entry.last_shown > now - shown_lately;
}

void Pictures::make_room(uint64_t more, Clock::time_point now, std::string const* keep)
{
    while (held_bytes() + more > m_options.memory_budget) {
        auto oldest = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->second.textures.empty() || on_screen(it->second, now) || (keep && it->first == *keep))
                continue;
            if (oldest == m_entries.end() || it->second.last_shown < oldest->second.last_shown)
                oldest = it;
        }
        if (oldest == m_entries.end())
            break;
        release(oldest->second);
        m_entries.erase(oldest);
    }
    publish_held();
}

void Pictures::publish_held()
{
    bool uploaded = false;
    {
        std::lock_guard lock(m_mutex);
        m_held = held_bytes();
        uploaded = m_uploading != 0 && m_upload_bytes == 0;
        m_uploading = m_upload_bytes;
    }
    // The worker waits for the frames to go up before it decodes again.
    if (uploaded)
        m_changed.notify_all();
}

PictureLimits::Frames Pictures::frames_left() const
{
    uint64_t committed = m_held;
    for (auto const& finished : m_finished)
        committed += finished.bytes;
    auto frames = m_options.limits.frames;
    frames.bytes = std::min(frames.bytes, committed < m_options.memory_budget ? m_options.memory_budget - committed : 0);
    return frames;
}

void Pictures::end_frame(Clock::time_point now)
{
    m_frame_time = now;
    make_room(0, now, nullptr);
    release_idle(now);
    if (now - m_swept_at > sweep_every) {
        m_swept_at = now;
        std::erase_if(m_seen, [](auto& pair) { return pair.second.bytes.expired(); });
    }
}

uint64_t Pictures::release_idle(Clock::time_point now)
{
    // Pictures idle too long go, with any decode they wait for, and those of closed documents
    // at once; decodes of pictures no longer shown are not made.
    uint64_t const before = m_texture_bytes;
    std::vector<std::string> dropped;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        Entry& entry = it->second;
        bool const closed = !entry.textures.empty() && entry.source.expired();
        bool const idle = closed || (now - entry.last_shown > m_options.idle_release && !on_screen(entry, now));
        if (entry.waiting_side != 0 && (idle || now - entry.last_shown > m_options.forget_waiting))
            dropped.push_back(it->first);
        if (!idle) {
            ++it;
            continue;
        }
        release(entry);
        it = m_entries.erase(it);
    }
    publish_held();
    uint64_t const released = before - m_texture_bytes;
    if (dropped.empty())
        return released;
    std::lock_guard lock(m_mutex);
    for (auto const& key : dropped) {
        auto const before = m_jobs.size();
        std::erase_if(m_jobs, [&](Job const& job) { return job.key == key; });
        if (auto found = m_entries.find(key); found != m_entries.end() && m_jobs.size() != before)
            found->second.waiting_side = 0;
    }
    return released;
}

std::optional<Clock::time_point> Pictures::next_release() const
{
    std::optional<Clock::time_point> next;
    for (auto const& [key, entry] : m_entries) {
        if (entry.textures.empty())
            continue;
        // Its document closed: it goes now.
        if (entry.source.expired())
            return entry.last_shown;
        if (m_frame_time && entry.last_shown >= *m_frame_time)
            continue;
        auto const due = entry.last_shown + m_options.idle_release;
        if (!next || due < *next)
            next = due;
    }
    return next;
}

std::optional<Clock::time_point> Pictures::next_frame() const
{
    if (!m_frame_time)
        return std::nullopt;
    std::optional<Clock::time_point> next;
    for (auto const& [key, entry] : m_entries) {
        if (entry.textures.size() < 2 || entry.last_shown < *m_frame_time)
            continue;
        auto const due = frame_at(entry, *m_frame_time).next;
        if (due && (!next || *due < *next))
            next = due;
    }
    // However many animations turn, the window wakes for them on their ticks only.
    if (next && m_animation_epoch)
        next = on_step(*m_animation_epoch, *next, m_options.animation_tick);
    return next;
}

bool Pictures::busy() const
{
    if (!m_uploads.empty())
        return true;
    std::lock_guard lock(m_mutex);
    return !m_jobs.empty() || m_running || !m_finished.empty();
}

size_t Pictures::waiting() const
{
    std::lock_guard lock(m_mutex);
    return m_jobs.size();
}

void Pictures::settle(Clock::time_point now)
{
    // Decodes wait for the frames before them to go up: those are taken and made as they come.
    while (true) {
        bool done = false;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return (m_jobs.empty() && !m_running) || !m_finished.empty(); });
            done = m_jobs.empty() && !m_running && m_finished.empty();
        }
        take_finished(now);
        while (!m_uploads.empty())
            upload_some(now);
        publish_held();
        if (done)
            return;
    }
}

size_t Pictures::decode_count() const
{
    return m_decodes;
}

}
