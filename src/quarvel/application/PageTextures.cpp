#include "quarvel/application/PageTextures.h"

#include "quarvel/FrameHost.h"

#include <algorithm>

namespace quarvel::app {

std::string PageTextures::name(std::string const& path, uint64_t page)
{
    return path + "-" + std::to_string(page);
}

std::vector<PageTextures::Evicted> PageTextures::put(FrameHost& host, std::string const& path, uint64_t page, platform::RgbaImage const& image)
{
    auto key = name(path, page);
    if (auto found = m_entries.find(key); found != m_entries.end())
        free(host, found);
    Entry entry { host.upload_image(image), path, page, image.pixels.size(), ++m_clock, m_now };
    m_bytes += entry.bytes;
    m_budget->used += entry.bytes;
    m_entries.emplace(key, std::move(entry));

    std::vector<Evicted> evicted;
    while (m_budget->used > m_budget->limit && m_entries.size() > 1) {
        auto oldest = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->first == key)
                continue;
            if (oldest == m_entries.end() || it->second.shown < oldest->second.shown)
                oldest = it;
        }
        evicted.push_back({ oldest->second.path, oldest->second.page });
        free(host, oldest);
    }
    return evicted;
}

void* PageTextures::show(std::string const& path, uint64_t page)
{
    auto found = m_entries.find(name(path, page));
    if (found == m_entries.end())
        return nullptr;
    found->second.shown = ++m_clock;
    found->second.shown_at = m_now;
    return found->second.texture;
}

std::vector<PageTextures::Evicted> PageTextures::release_unshown(FrameHost& host, rendering::MonotonicTime now)
{
    std::vector<Evicted> released;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        auto next = std::next(it);
        if (now - it->second.shown_at >= texture_kept_unshown) {
            released.push_back({ it->second.path, it->second.page });
            free(host, it);
        }
        it = next;
    }
    return released;
}

std::optional<rendering::MonotonicTime> PageTextures::next_release() const
{
    std::optional<rendering::MonotonicTime> next;
    for (auto const& [name, entry] : m_entries) {
        auto const due = entry.shown_at + texture_kept_unshown;
        if (!next || due < *next)
            next = due;
    }
    return next;
}

void PageTextures::retain(FrameHost& host, std::set<std::string, std::less<>> const& open_paths)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        auto next = std::next(it);
        if (!open_paths.contains(it->second.path))
            free(host, it);
        it = next;
    }
}

void PageTextures::clear(FrameHost& host)
{
    while (!m_entries.empty())
        free(host, m_entries.begin());
}

void PageTextures::free(FrameHost& host, std::map<std::string, Entry>::iterator it)
{
    if (it->second.texture)
        host.free_image(it->second.texture);
    m_bytes -= it->second.bytes;
    m_budget->used -= it->second.bytes;
    m_entries.erase(it);
}

}
