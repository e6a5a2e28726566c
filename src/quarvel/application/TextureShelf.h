#pragma once

#include "quarvel/FrameHost.h"
#include "quarvel/application/TextureBudget.h"
#include "rendering/MonotonicTime.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace quarvel::app {

// Textures of one kind by key, with what their owner keeps beside each (`Item`), within a
// byte budget that may be shared with other shelves. Each show is counted: room is made by
// freeing the least recently shown; a texture not shown for `texture_kept_unshown` goes
// whatever room is left.
template<typename Key, typename Item>
class TextureShelf {
public:
    struct Entry {
        void* texture { nullptr };
        size_t bytes { 0 };
        // The count of shows when it was last shown.
        uint64_t shown { 0 };
        rendering::MonotonicTime shown_at {};
        Item item {};
    };
    using Entries = std::map<Key, Entry, std::less<>>;

    explicit TextureShelf(std::shared_ptr<TextureBudget> budget)
        : m_budget(std::move(budget))
    {
    }

    // Textures shown or made from now on are shown at `now`.
    void set_now(rendering::MonotonicTime now) { m_now = now; }
    // Shows counted so far: an entry shown later has a larger count.
    uint64_t shows() const { return m_shows; }

    // The entry of `key`, marked as shown; null when there is none.
    template<typename K>
    Entry* show(K const& key)
    {
        auto found = m_entries.find(key);
        if (found == m_entries.end())
            return nullptr;
        found->second.shown = ++m_shows;
        found->second.shown_at = m_now;
        return &found->second;
    }
    template<typename K>
    Entry const* find(K const& key) const
    {
        auto found = m_entries.find(key);
        return found == m_entries.end() ? nullptr : &found->second;
    }

    // Frees the least recently shown entries until `bytes` more fit in the budget; false when
    // the next to go is one that `stays` keeps, or none is left. `freed` sees each entry first.
    template<typename Stays, typename Freed>
    bool make_room(FrameHost& host, size_t bytes, Stays const& stays, Freed const& freed)
    {
        while (m_budget->used + bytes > m_budget->limit) {
            auto oldest = m_entries.end();
            for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
                if (oldest == m_entries.end() || it->second.shown < oldest->second.shown)
                    oldest = it;
            }
            if (oldest == m_entries.end() || stays(oldest->second))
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
        auto placed = m_entries.emplace(std::move(key), Entry { texture, bytes, ++m_shows, m_now, std::move(item) });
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
    // Frees the entries not shown since `texture_kept_unshown` before `now`, and those that
    // `gone` picks.
    template<typename Gone, typename Freed>
    void release_unshown(FrameHost& host, rendering::MonotonicTime now, Gone const& gone, Freed const& freed)
    {
        release_if(host, [&](Key const& key, Entry const& entry) { return now - entry.shown_at >= texture_kept_unshown || gone(key, entry); }, freed);
    }
    // When the next entry not shown is due to go; nothing without entries.
    std::optional<rendering::MonotonicTime> next_release() const
    {
        std::optional<rendering::MonotonicTime> next;
        for (auto const& [key, entry] : m_entries) {
            auto const due = entry.shown_at + texture_kept_unshown;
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

private:
    typename Entries::iterator free(FrameHost& host, typename Entries::iterator it)
    {
        if (it->second.texture)
            host.free_image(it->second.texture);
        m_bytes -= it->second.bytes;
        m_budget->used -= it->second.bytes;
        return m_entries.erase(it);
    }

    std::shared_ptr<TextureBudget> m_budget;
    size_t m_bytes { 0 };
    uint64_t m_shows { 0 };
    rendering::MonotonicTime m_now {};
    Entries m_entries;
};

}
