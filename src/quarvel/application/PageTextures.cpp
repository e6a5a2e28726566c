/*
 * Keeps the uploaded images of PDF pages as textures within a byte budget. Pages dropped by put or
 * release_unshown are returned to the caller as path and page, while those dropped by retain are
 * not.
 */
#include "quarvel/application/PageTextures.h"

#include "pdf/PageImage.h"
#include "quarvel/FrameHost.h"

namespace quarvel::app {

std::string PageTextures::name(std::string const& path, uint64_t page)
{
    // Page 3 of "a.pdf" becomes "a.pdf-3".
    return path + "-" + std::to_string(page);
}

std::vector<PageTextures::Evicted> PageTextures::put(FrameHost& host, std::string const& path, uint64_t page, platform::RgbaImage const& image)
{
    auto key = name(path, page);
    // The page's earlier texture goes first, so that its bytes do not push out other pages.
    m_shelf.erase(host, key);
    std::vector<Evicted> evicted;
    // Past the budget with only pages in view left, the page is kept all the same.
    (void)m_shelf.make_room(host, image.pixels.size(), [&](std::string const&, auto const& entry) { evicted.push_back(entry.item); });
    m_shelf.put(host, std::move(key), host.upload_image(image), image.pixels.size(), Evicted { path, page });
    return evicted;
}

void* PageTextures::show(std::string const& path, uint64_t page)
{
    auto* entry = m_shelf.show(name(path, page));
    return entry ? entry->texture : nullptr;
}

void PageTextures::keep(std::string const& path, uint64_t page, float width, float height)
{
    auto* entry = m_shelf.show(name(path, page));
    // A page without a texture yet counts with the size it would be rendered at.
    m_shelf.budget().need(entry ? entry->bytes : texture_bytes(width, height));
}

size_t PageTextures::texture_bytes(float width, float height)
{
    auto const geometry = pdf::render_geometry({ width, height });
    return size_t(geometry.width) * geometry.height * 4;
}

std::vector<PageTextures::Evicted> PageTextures::release_unshown(FrameHost& host, rendering::MonotonicTime now)
{
    std::vector<Evicted> released;
    // No page counts as outdated here, so only the shelf's own rules on time and budget decide.
    m_shelf.release_unshown(host, now, [](auto const&, auto const&) { return false; }, [&](std::string const&, auto const& entry) { released.push_back(entry.item); });
    return released;
}

void PageTextures::retain(FrameHost& host, std::set<std::string, std::less<>> const& open_paths)
{
    m_shelf.release_if(host, [&](std::string const&, auto const& entry) { return !open_paths.contains(entry.item.path); }, [](auto const&, auto const&) {});
}

}
