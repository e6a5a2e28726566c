/*
 * Serves a canvas page's layout on demand, from a kept copy, packed bytes or a shared paginated
 * page. Each constructor leaves a kept layout or something to rebuild one from, and release()
 * drops the kept copy just when such a source exists, so render() has one to work with. The mutex
 * guards the kept pointer; the sources are set at construction and read without it.
 */
#include "rendering/typesetting/RenderedPage.h"

#include "rendering/typesetting/PageRenderer.h"

namespace quarvel::rendering {

RenderedPage::RenderedPage(PageLayout layout)
    : page_rect(layout.page_rect)
    , section_index(layout.section_index)
    , section_first(layout.section_first)
    , m_layout(std::make_shared<PageLayout const>(std::move(layout)))
{
}

RenderedPage::RenderedPage(PageLayout layout, Packed packed)
    : page_rect(layout.page_rect)
    , section_index(layout.section_index)
    , section_first(layout.section_first)
    , m_packed(PackedLayout::pack(layout))
{
    // Moved last, since the initialisers and the packing still read `layout`.
    if (!m_packed || packed.rendered)
        m_layout = std::make_shared<PageLayout const>(std::move(layout));
}

RenderedPage::RenderedPage(std::shared_ptr<PaginatedPage const> source, Vec2 offset)
    : page_rect(Rect { source->page_rect.min_x + offset.x, source->page_rect.min_y + offset.y, source->page_rect.max_x + offset.x, source->page_rect.max_y + offset.y })
    , section_index(source->section_index)
    , section_first(source->section_first)
    , m_offset(offset)
    , m_source(std::move(source))
{
}

std::shared_ptr<PageLayout const> RenderedPage::render(RenderedGlyphs glyphs) const
{
    // Packed pages unpack in full, whatever `glyphs` asks for.
    if (m_packed)
        return std::make_shared<PageLayout const>(m_packed->unpack());
    return std::make_shared<PageLayout const>(PageRenderer::render_page(*m_source, m_offset, glyphs));
}

std::shared_ptr<PageLayout const> RenderedPage::layout() const
{
    m_used.store(true, std::memory_order_relaxed);
    // Held through rendering, so a second thread waits and gets the same layout instead of
    // rendering its own.
    std::lock_guard lock(m_mutex);
    if (!m_layout)
        m_layout = render();
    return m_layout;
}

std::shared_ptr<PageLayout const> RenderedPage::transient_layout() const
{
    {
        std::lock_guard lock(m_mutex);
        if (m_layout)
            return m_layout;
    }
    // Outside the lock, so a slow render does not block other readers; two callers at once may
    // each render a copy.
    return render();
}

std::shared_ptr<PageLayout const> RenderedPage::text_layout() const
{
    {
        std::lock_guard lock(m_mutex);
        if (m_layout)
            return m_layout;
    }
    return render(RenderedGlyphs::TextOnly);
}

bool RenderedPage::is_rendered() const
{
    std::lock_guard lock(m_mutex);
    return m_layout != nullptr;
}

bool RenderedPage::release() const
{
    // Declared before the lock and so destroyed after it: if this was the last reference, the
    // layout is freed with the mutex already unlocked.
    std::shared_ptr<PageLayout const> released;
    std::lock_guard lock(m_mutex);
    if ((!m_source && !m_packed) || !m_layout)
        return false;
    released = std::move(m_layout);
    return true;
}

// Copies field by field: one added to PaginatedPage keeps its default in the copy until it is
// assigned here too.
PaginatedPage clone_page(PaginatedPage const& page)
{
    PaginatedPage copy;
    copy.body = clone_nodes(page.body);
    copy.footnotes = clone_notes(page.footnotes);
    copy.endnotes = clone_notes(page.endnotes);
    if (page.header)
        copy.header = clone_nodes(*page.header);
    if (page.footer)
        copy.footer = clone_nodes(*page.footer);
    copy.content_rect = page.content_rect;
    copy.page_rect = page.page_rect;
    copy.lengthened = page.lengthened;
    copy.section_index = page.section_index;
    copy.header_distance = page.header_distance;
    copy.footer_distance = page.footer_distance;
    copy.inserted = page.inserted;
    copy.section_first = page.section_first;
    copy.column_rules = page.column_rules;
    copy.exclusions = page.exclusions;
    copy.wraps = page.wraps;
    copy.dormant = page.dormant;
    copy.sleep_tried = page.sleep_tried;
    copy.first_node = page.first_node;
    copy.waker = page.waker;
    return copy;
}

}
