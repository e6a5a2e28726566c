#pragma once

#include "rendering/tessellation/RowMesh.h"
#include "rendering/text/LaidOutText.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace quarvel::rendering {

// The row meshes of the texts painted lately: a text's meshes are built the first time it is
// painted and kept while it goes on being painted, so that a frame that shows the same lines
// again builds nothing. A text not painted for `idle` is released, and past `byte_budget` the
// least lately painted go first (never those painted at the time asked: what one frame shows
// stays, whatever it takes). Times are the caller's (the frame's).
class RowMeshCache {
public:
    using Clock = std::chrono::steady_clock;

    struct Options {
        size_t byte_budget { size_t(32) << 20 };
        Clock::duration idle { std::chrono::seconds(2) };
    };

    RowMeshCache();
    explicit RowMeshCache(Options);
    RowMeshCache(RowMeshCache const&) = delete;
    RowMeshCache& operator=(RowMeshCache const&) = delete;

    // One mesh per row of `text`, kept until the next call that builds or releases; marked as
    // painted at `now`.
    std::span<RowMesh const> meshes(std::shared_ptr<LaidOutText const> const& text, Clock::time_point now);
    // The same kept under `key` (a line's own row text, which stays while the line does), built
    // when missing from the text `glyphs` gives (the key's row laid out again); nothing, and
    // nothing kept, when it gives none.
    std::span<RowMesh const> meshes(std::shared_ptr<LaidOutText const> const& key, Clock::time_point now,
        std::function<std::shared_ptr<LaidOutText const>()> const& glyphs);
    // Releases the texts not painted within `idle` before `now` (and, among the least lately
    // painted, those no layout holds any more), then, while over budget, the least lately
    // painted before `now`.
    void release(Clock::time_point now);

    size_t bytes() const { return m_bytes; }
    size_t size() const { return m_entries.size(); }
    // Texts whose meshes were built, in all.
    uint64_t built() const { return m_built; }

private:
    struct Entry {
        // Tells the text the key's address names from a later one at the same address.
        std::weak_ptr<LaidOutText const> text;
        std::vector<RowMesh> meshes;
        size_t bytes { 0 };
        Clock::time_point painted {};
        std::list<LaidOutText const*>::iterator order;
    };

    void erase(std::unordered_map<LaidOutText const*, Entry>::iterator);
    void trim(Clock::time_point now);

    Options m_options;
    std::unordered_map<LaidOutText const*, Entry> m_entries;
    // Least lately painted first.
    std::list<LaidOutText const*> m_order;
    size_t m_bytes { 0 };
    uint64_t m_built { 0 };
};

}
