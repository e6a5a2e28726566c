#include "rendering/tessellation/RowMeshCache.h"

#include "rendering/tessellation/RowTessellator.h"

namespace quarvel::rendering {

namespace {

size_t bytes_of(std::vector<RowMesh> const& meshes)
{
    // The map's node and the order's, about.
    size_t bytes = 128 + meshes.capacity() * sizeof(RowMesh);
    for (auto const& mesh : meshes)
        bytes += mesh.mesh.vertices.capacity() * sizeof(Vertex) + mesh.mesh.indices.capacity() * sizeof(uint32_t);
    return bytes;
}

bool same_owner(std::weak_ptr<LaidOutText const> const& kept, std::shared_ptr<LaidOutText const> const& text)
{
    return !kept.owner_before(text) && !text.owner_before(kept);
}

}

RowMeshCache::RowMeshCache()
    : RowMeshCache(Options {})
{
}

RowMeshCache::RowMeshCache(Options options)
    : m_options(options)
{
}

std::span<RowMesh const> RowMeshCache::meshes(std::shared_ptr<LaidOutText const> const& text, Clock::time_point now)
{
    return meshes(text, now, [&] { return text; });
}

std::span<RowMesh const> RowMeshCache::meshes(std::shared_ptr<LaidOutText const> const& key, Clock::time_point now,
    std::function<std::shared_ptr<LaidOutText const>()> const& glyphs)
{
    if (!key)
        return {};
    auto const& text = key;
    auto found = m_entries.find(text.get());
    if (found != m_entries.end()) {
        if (same_owner(found->second.text, text)) {
            Entry& entry = found->second;
            entry.painted = now;
            m_order.splice(m_order.end(), m_order, entry.order);
            return entry.meshes;
        }
        // A text that went, and another made where it stood.
        erase(found);
    }
    auto const laid_out = glyphs();
    if (!laid_out)
        return {};
    auto meshes = RowTessellator::tessellate(*laid_out);
    ++m_built;
    size_t const bytes = bytes_of(meshes);
    m_bytes += bytes;
    m_order.push_back(text.get());
    auto [at, inserted] = m_entries.emplace(text.get(), Entry { text, std::move(meshes), bytes, now, std::prev(m_order.end()) });
    (void)inserted;
    trim(now);
    return at->second.meshes;
}

void RowMeshCache::release(Clock::time_point now)
{
    // Least lately painted first: the walk stops at the first text still in use, so that a
    // frame costs what it releases.
    while (!m_order.empty()) {
        auto oldest = m_entries.find(m_order.front());
        if (!oldest->second.text.expired() && now - oldest->second.painted < m_options.idle)
            break;
        erase(oldest);
    }
    trim(now);
}

void RowMeshCache::erase(std::unordered_map<LaidOutText const*, Entry>::iterator entry)
{
    m_bytes -= entry->second.bytes;
    m_order.erase(entry->second.order);
    m_entries.erase(entry);
}

void RowMeshCache::trim(Clock::time_point now)
{
    while (m_bytes > m_options.byte_budget && !m_order.empty()) {
        auto oldest = m_entries.find(m_order.front());
        if (oldest->second.painted >= now)
            return;
        erase(oldest);
    }
}

}
