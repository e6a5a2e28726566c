#pragma once

#include "pictures/Decode.h"
#include "pictures/Texture.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace quarvel::pictures {

using Clock = std::chrono::steady_clock;

// What the pages show of a picture.
struct Shown {
    enum class State : uint8_t {
        // Not decoded yet: its box is left empty.
        Decoding,
        // Its texture (while a larger one decodes, the smaller): of an animation, the frame
        // due at the time shown.
        Ready,
        // It cannot be read: a placeholder.
        Unreadable,
        // Its decode passed its budget: a placeholder that says so.
        Refused,
    };
    State state { State::Decoding };
    std::optional<TextureRef> texture;
    // The picture's own proportions, by which its texture is fitted into its box.
    uint32_t width { 0 };
    uint32_t height { 0 };
    // An animation that turns to another frame later: what shows it changes with time.
    bool animating { false };
    // A sharper texture of it is being decoded, to be shown when it comes.
    bool sharpening { false };
};

struct PicturesOptions {
    PictureLimits limits;
    // What the textures of all pictures hold together, with the frames decoded and not yet
    // made into textures; past it the least recently shown go. An animation gets what is left
    // of it when its decode starts (up to the frame limits): past that, its first frame.
    uint64_t memory_budget { uint64_t(256) << 20 };
    // Animations keep to one clock, so that many on screen wake the window together: each
    // starts on a beat counted from the first one's start, and the window wakes for their
    // frames only on ticks counted from there (their frames shown by the time it wakes).
    std::chrono::milliseconds animation_beat { 100 };
    std::chrono::milliseconds animation_tick { 20 };
    // A picture not shown for this long lets its texture go.
    std::chrono::seconds idle_release { 120 };
    // A decode waiting for a picture not shown for this long is dropped.
    std::chrono::milliseconds forget_waiting { 2000 };
    // The bytes of decoded frames made into textures in one frame (at least one frame each
    // time): an animation's frames go up over several frames, the window woken for the next.
    uint64_t upload_budget { uint64_t(8) << 20 };
    // Called on the worker's thread when a decode has finished: wakes the window.
    std::function<void()> wake;
    Isolation isolation { Isolation::ChildProcess };
};

// The longest side, in pixels, a picture shown `pixels` long is decoded at: steps of a factor
// of the square root of two from 64, so that a zoom a little larger does not decode it again,
// and never more than the largest texture side.
uint32_t decoded_side(uint32_t pixels, uint32_t max_texture_side);

// The pictures of every open document, decoded on a worker thread of their own at the size they
// are shown, and their textures: keyed by the picture's URI and a hash of its bytes, so that two
// documents with the same picture share a texture and a changed picture under the same URI is
// decoded anew. A picture that cannot be read, or that passed its budget, is remembered as such
// and not decoded again. All textures share one memory budget; past it the pictures shown
// least recently (by the clock, not by frames, which stop while the window is idle) let theirs
// go, and are decoded again when shown again.
class Pictures {
public:
    explicit Pictures(TextureStore&, PicturesOptions = {});
    ~Pictures();
    Pictures(Pictures const&) = delete;
    Pictures& operator=(Pictures const&) = delete;

    // What to paint for a picture whose box is `pixels` long (its longest side, in device
    // pixels), shown at `now`: asks for its decode the first time, and again at a larger size
    // when its box has grown past its texture. The bytes are hashed only the first time a
    // buffer is seen.
    Shown show(std::string_view uri, std::shared_ptr<std::string const> const& bytes, uint32_t pixels, Clock::time_point now = Clock::now());

    // Makes textures of the decodes that finished, within the upload budget; on the window's
    // thread, before painting. A picture shows its new textures once all its frames are up,
    // and the window is woken while frames wait.
    void take_finished(Clock::time_point now = Clock::now());
    // Decoded frames still to be made into textures.
    size_t uploads_waiting() const;
    // After painting the frame of time `now` (the time its pictures were shown at): frees
    // textures past the memory budget, least recently shown first (none on screen), and those
    // idle too long; drops waiting decodes of pictures no longer shown.
    void end_frame(Clock::time_point now = Clock::now());
    // Frees the textures idle too long, and at once those of pictures whose bytes nobody holds
    // any more (their document closed), between frames: the window sleeps. What the last frame
    // showed is on screen and stays however long it sleeps. The bytes the textures held.
    uint64_t release_idle(Clock::time_point now);
    // When an idle texture is next due to go, for a window that sleeps; nothing without one.
    // Now when a closed document's pictures are still held.
    std::optional<Clock::time_point> next_release() const;
    // When an animation the last frame showed turns to its next frame, for a window that
    // sleeps until then; nothing when none is on screen (or all ended).
    std::optional<Clock::time_point> next_frame() const;
    // How often the animations shown turned to another frame, as painted (tests).
    uint64_t frames_turned() const { return m_frames_turned; }

    // Whether decodes wait, run, or finished and were not taken yet, or frames wait to go up.
    bool busy() const;
    // The decodes waiting for the worker.
    size_t waiting() const;
    // Waits until nothing is busy and takes what finished, at `now` (tests and benchmarks).
    void settle(Clock::time_point now = Clock::now());

    size_t decode_count() const;
    size_t size() const { return m_entries.size(); }
    uint64_t texture_bytes() const { return m_texture_bytes; }
    // The textures with the decoded frames not yet made into textures: what the budget holds.
    uint64_t held_bytes() const { return m_texture_bytes + m_upload_bytes; }

private:
    struct Entry {
        // A texture a frame (one for a still picture; none before its decode), with how long
        // each is shown, from `started` on, and how often the animation plays (zero: ever).
        std::vector<TextureRef> textures;
        std::vector<std::chrono::milliseconds> delays;
        uint32_t plays { 0 };
        Clock::time_point started {};
        // The frame last shown.
        size_t shown_frame { 0 };
        uint64_t bytes { 0 };
        // The side the texture was decoded at; whether it holds every pixel the picture has
        // (a smaller image than asked for), so that no larger one is asked.
        uint32_t texture_side { 0 };
        bool whole { false };
        uint32_t width { 0 };
        uint32_t height { 0 };
        Shown::State failed { Shown::State::Decoding };
        // A decode asked and not finished, at this side; a larger side that failed.
        uint32_t waiting_side { 0 };
        uint32_t failed_side { 0 };
        Clock::time_point last_shown {};
        // The bytes last shown: gone once their document is.
        std::weak_ptr<std::string const> source;
    };
    struct Seen {
        std::weak_ptr<std::string const> bytes;
        std::string key;
    };
    struct Job {
        std::string key;
        std::shared_ptr<std::string const> bytes;
        uint32_t side { 0 };
    };
    struct Finished {
        std::string key;
        uint32_t side { 0 };
        stdx::ErrorOr<DecodedPicture> decoded;
        stdx::WorkBudget::Limit exceeded { stdx::WorkBudget::Limit::None };
        // The bytes of its frames.
        uint64_t bytes { 0 };
    };

    // A decode whose frames are being made into textures, a few a frame.
    struct Upload {
        std::string key;
        uint32_t side { 0 };
        DecodedPicture picture;
        std::vector<TextureRef> textures;
        std::vector<std::chrono::milliseconds> delays;
        uint64_t bytes { 0 };
        // A frame could not be made: the animation plays those before.
        bool stopped { false };
        // The bytes of all its decoded frames, held until it is installed; the first frame's
        // size (its pixels go once its texture is made).
        uint64_t held { 0 };
        int first_width { 0 };
        int first_height { 0 };
    };

    std::string const& key_of(std::string_view uri, std::shared_ptr<std::string const> const& bytes, std::string& made);
    void ask(std::string const& key, Entry&, std::shared_ptr<std::string const> const& bytes, uint32_t side, Clock::time_point now);
    void take(Finished&, Clock::time_point now);
    // Uploads frames of the waiting decodes within the budget; those with every frame up are
    // shown.
    void upload_some(Clock::time_point now);
    void install(Upload&, Clock::time_point now);
    void release(Entry&);
    // Tells the worker what the window's side holds (textures, frames waiting to go up).
    void publish_held();
    // The frame limits of a decode that starts now: what the budget leaves (under the mutex).
    PictureLimits::Frames frames_left() const;
    struct FrameAt {
        size_t index { 0 };
        // When the next frame comes; nothing for a still picture or an animation that ended.
        std::optional<Clock::time_point> next;
    };
    static FrameAt frame_at(Entry const&, Clock::time_point now);
    // Frees the least recently shown textures, shown before `shown_before`, until `more` bytes fit.
    void make_room(uint64_t more, Clock::time_point shown_before, std::string const* keep);
    // Whether the picture is on screen: shown in the last frame, or in the last second.
    bool on_screen(Entry const&, Clock::time_point now) const;
    void work();

    TextureStore& m_store;
    PicturesOptions m_options;
    std::unordered_map<std::string, Entry> m_entries;
    // Buffers already hashed, by address; the weak pointer tells a reused address apart.
    std::unordered_map<void const*, Seen> m_seen;
    uint64_t m_texture_bytes { 0 };
    Clock::time_point m_swept_at {};
    // The time of the last frame painted; none before the first.
    std::optional<Clock::time_point> m_frame_time;
    size_t m_decodes { 0 };
    uint64_t m_frames_turned { 0 };
    std::deque<Upload> m_uploads;
    // The bytes of the decodes taken and not installed yet.
    uint64_t m_upload_bytes { 0 };
    // Where the animations' beats and ticks are counted from: the first one's start.
    std::optional<Clock::time_point> m_animation_epoch;

    // Shared with the worker, under the mutex.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    std::vector<Finished> m_finished;
    bool m_running { false };
    bool m_stopping { false };
    // The textures and frames waiting to go up, and those frames alone, as the window's side
    // last told. A decode starts once no frames wait: its frames are made in the worker's own
    // heap, which keeps what they took once freed, so one at a time is made while others go up.
    uint64_t m_held { 0 };
    uint64_t m_uploading { 0 };
    stdx::WorkBudget* m_current { nullptr };
    std::thread m_worker;
};

}
