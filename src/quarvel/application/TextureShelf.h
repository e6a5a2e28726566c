#pragma once

#include "quarvel/FrameHost.h"
#include "quarvel/application/TextureBudget.h"
#include "rendering/MonotonicTime.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace quarvel::app {

// Textures of one kind by key, with what their owner keeps beside each (`Item`), within a
// byte budget that may be shared with other shelves. Each show is counted: room is made by
// freeing the least recently shown, never one shown in the frame being drawn or the one before
// (in view); after a frame, a texture not shown in it goes `texture_kept_unshown` after it was
// last shown whatever room is left, and past the budget `texture_kept_over_budget` after.
template<typename Key, typename Item>
class TextureShelf {
public:
    struct Entry {
        void* texture { nullptr };
        size_t bytes { 0 };
        // The count of shows when it was last shown.
        uint64_t shown { 0 };
        rendering::MonotonicTime shown_at {};
        // The frame it was last shown in.
        uint64_t frame { 0 };
        Item item {};
    };
    using Entries = std::map<Key, Entry, std::less<>>;

    explicit TextureShelf(std::shared_ptr<TextureBudget> budget)
        : m_budget(std::move(budget))
    {
    }

    // A frame is drawn from now on; what it shows or makes is shown at `now`.
    void begin_frame(rendering::MonotonicTime now)
    {
        m_now = now;
        ++m_frame;
    }
    // Shows counted so far: an entry shown later has a larger count.
    uint64_t shows() const { return m_shows; }
    // Shown in the frame being drawn or the one before: on screen, or there until this frame
    // has drawn its views.
    bool in_view(Entry const& entry) const { return m_frame > 0 && entry.frame + 1 >= m_frame; }
    // Shown in the last frame begun.
    bool on_screen(Entry const& entry) const { return m_frame > 0 && entry.frame == m_frame; }

    // The entry of `key`, marked as shown; null when there is none.
    template<typename K>
    Entry* show(K const& key)
    {
        auto found = m_entries.find(key);
        if (found == m_entries.end())
            return nullptr;
        mark_shown(found->second);
        return &found->second;
    }
    template<typename K>
    Entry const* find(K const& key) const
    {
        auto found = m_entries.find(key);
        return found == m_entries.end() ? nullptr : &found->second;
    }

    // Frees the least recently shown entries out of view until `bytes` more fit in the budget;
    // false when only entries in view are left. `freed` sees each entry first.
    // The first entry `matches` takes (key, entry); nothing when none does.
    template<typename Matches>
    std::optional<Key> find_first(Matches const& matches) const
    {
        for (auto const& [key, entry] : m_entries) {
            if (matches(key, entry))
                return key;
        }
        return std::nullopt;
    }
    // Takes an entry off the shelf with its texture, which the caller keeps.
    template<typename K>
    std::optional<Entry> take(K const& key)
    {
        auto found = m_entries.find(key);
        if (found == m_entries.end())
            return std::nullopt;
        Entry entry = std::move(found->second);
        m_bytes -= entry.bytes;
        m_budget->used -= entry.bytes;
        m_entries.erase(found);
        return entry;
    }

    template<typename Freed>
    bool make_room(FrameHost& host, size_t bytes, Freed const& freed)
    {
        while (m_budget->used + bytes > m_budget->limit()) {
            auto oldest = least_recently_shown([&](Entry const& entry) { return !in_view(entry); });
            if (oldest == m_entries.end())
                return false;
            freed(oldest->first, oldest->second);
            free(host, oldest);
        }
        return true;
    }

    // Puts a texture of `bytes` under `key`, shown now, in place of the one it had.
    Entry& put(FrameHost& host, Key key, void* texture, size_t bytes, Item item)
    {
        if (auto same = m_entries.find(key); same != m_entries.end())
            free(host, same);
        m_bytes += bytes;
        m_budget->used += bytes;
        auto placed = m_entries.emplace(std::move(key), Entry { texture, bytes, 0, {}, 0, std::move(item) });
        mark_shown(placed.first->second);
        return placed.first->second;
    }

    // Frees every entry that `gone` picks; `freed` sees each first.
    template<typename Gone, typename Freed>
    void release_if(FrameHost& host, Gone const& gone, Freed const& freed)
    {
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (!gone(it->first, it->second)) {
                ++it;
                continue;
            }
            freed(it->first, it->second);
            it = free(host, it);
        }
    }
    // After a frame is drawn: frees those that `gone` picks, and of those not shown in it the
    // ones not shown since `texture_kept_unshown` before `now`, then, while the budget is
    // passed, the least recently shown not shown since `texture_kept_over_budget`.
    template<typename Gone, typename Freed>
    void release_unshown(FrameHost& host, rendering::MonotonicTime now, Gone const& gone, Freed const& freed)
    {
        release_if(host, [&](Key const& key, Entry const& entry) { return gone(key, entry) || (!on_screen(entry) && now - entry.shown_at >= texture_kept_unshown); }, freed);
        while (m_budget->over()) {
            auto oldest = least_recently_shown([&](Entry const& entry) { return !on_screen(entry) && now - entry.shown_at >= texture_kept_over_budget; });
            if (oldest == m_entries.end())
                break;
            freed(oldest->first, oldest->second);
            free(host, oldest);
        }
    }
    // When the next entry not on screen is due to go; nothing when none is.
    std::optional<rendering::MonotonicTime> next_release() const
    {
        bool const over = m_budget->over();
        std::optional<rendering::MonotonicTime> next;
        for (auto const& [key, entry] : m_entries) {
            if (on_screen(entry))
                continue;
            auto const due = entry.shown_at + (over ? texture_kept_over_budget : texture_kept_unshown);
            if (!next || due < *next)
                next = due;
        }
        return next;
    }
    template<typename K>
    void erase(FrameHost& host, K const& key)
    {
        if (auto found = m_entries.find(key); found != m_entries.end())
            free(host, found);
    }
    void clear(FrameHost& host)
    {
        while (!m_entries.empty())
            free(host, m_entries.begin());
    }

    size_t size() const { return m_entries.size(); }
    size_t bytes() const { return m_bytes; }
    TextureBudget& budget() const { return *m_budget; }
    size_t on_screen_count() const
    {
        return size_t(std::count_if(m_entries.begin(), m_entries.end(), [&](auto const& pair) { return on_screen(pair.second); }));
    }

private:
    void mark_shown(Entry& entry)
    {
        entry.shown = ++m_shows;
        entry.shown_at = m_now;
        entry.frame = m_frame;
    }
    template<typename Candidate>
    typename Entries::iterator least_recently_shown(Candidate const& candidate)
    {
        auto oldest = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (candidate(it->second) && (oldest == m_entries.end() || it->second.shown < oldest->second.shown))
                oldest = it;
        }
        return oldest;
    }

    typename Entries::iterator free(FrameHost& host, typename Entries::iterator it)
    {
        if (it->second.texture)
            host.free_image(it->second.texture);
        m_bytes -= it->second.bytes;
        m_budget->used -= it->second.bytes;
        m_budget->freed += it->second.bytes;
        return m_entries.erase(it);
    }

    std::shared_ptr<TextureBudget> m_budget;
    size_t m_bytes { 0 };
    uint64_t m_shows { 0 };
    uint64_t m_frame { 0 };
    rendering::MonotonicTime m_now {};
    Entries m_entries;
};

}
