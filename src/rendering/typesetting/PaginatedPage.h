#pragma once

#include "rendering/Geometry.h"
#include "rendering/typesetting/LayoutNode.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace quarvel::rendering {

// The line between two columns of a page.
struct ColumnRule {
    float x { 0 };
    float top { 0 };
    float bottom { 0 };
};

// What shapes a page's dormant paragraphs again where they are read: the layout whose stage
// they were shaped in. A page holds it weakly; once the layout is gone it wakes nothing.
class PageWaker {
public:
    virtual ~PageWaker() = default;
    // The shaped record a dormant paragraph of a page stands for, the page's first body node
    // being `first_node` among all sections' nodes; none when the stage no longer holds it.
    virtual std::shared_ptr<ShapedParagraph const> wake(DormantParagraph const&, uint64_t first_node) const = 0;
    // The layout it reads moved or went: it wakes nothing until it is pointed at one again.
    virtual void detach() = 0;
};

// A layout's waker, detached when the layout moves or goes.
class HeldPageWaker {
public:
    HeldPageWaker() = default;
    HeldPageWaker(HeldPageWaker&& other) noexcept
        : m_waker(std::move(other.m_waker))
    {
        detach();
    }
    HeldPageWaker& operator=(HeldPageWaker&& other) noexcept
    {
        if (this != &other) {
            detach();
            m_waker = std::move(other.m_waker);
            detach();
        }
        return *this;
    }
    ~HeldPageWaker() { detach(); }

    std::shared_ptr<PageWaker> const& get() const { return m_waker; }
    void set(std::shared_ptr<PageWaker> waker)
    {
        detach();
        m_waker = std::move(waker);
    }

private:
    void detach()
    {
        if (m_waker)
            m_waker->detach();
    }

    std::shared_ptr<PageWaker> m_waker;
};

// One page: its body nodes at their page coordinates, its note areas, header and footer.
struct PaginatedPage {
    std::vector<LayoutNode> body;
    // The separator (when the section has one) first, then the page's footnotes.
    std::vector<ShapedNote> footnotes;
    std::vector<ShapedNote> endnotes;
    // Absent when the section has no header (footer) for this page.
    std::optional<std::vector<LayoutNode>> header;
    std::optional<std::vector<LayoutNode>> footer;
    // The body area; its bottom grows with the comment boxes placed on the page.
    Rect content_rect;
    // (0, 0, page width, page height); grows with the content area.
    Rect page_rect;
    // How much the comment boxes lengthened the page: its footnotes and footer stand that much
    // lower than on a page without them.
    float lengthened { 0 };
    uint64_t section_index { 0 };
    float header_distance { 0 };
    float footer_distance { 0 };
    // A blank page put in so that a section starts on an even or odd page.
    bool inserted { false };
    // The first page its section opened (a blank one put in before it is not).
    bool section_first { false };
    // The lines between columns of the sections that ask for them.
    std::vector<ColumnRule> column_rules;
    // The drawings that text goes above and below only, where they stand.
    std::vector<Rect> exclusions;
    // The drawings that text goes beside.
    std::vector<WrapArea> wraps;
    // Its dormant body paragraphs, what shapes them again and the index of its first body node
    // among all sections' nodes, which their nodes count from (moved with the nodes of an
    // edit's pages taken over).
    uint32_t dormant { 0 };
    // Its paragraphs were put to sleep (as many as could go) since it was laid out or woken.
    bool sleep_tried { false };
    uint64_t first_node { 0 };
    std::weak_ptr<PageWaker const> waker;

    // The shaped record of its dormant paragraph, shaped again; none when nothing can.
    std::shared_ptr<ShapedParagraph const> woken(DormantParagraph const& paragraph) const
    {
        auto const shaper = waker.lock();
        return shaper ? shaper->wake(paragraph, first_node) : nullptr;
    }
};

// A deep copy of a paginated page (its nodes share their laid-out texts).
PaginatedPage clone_page(PaginatedPage const&);

// A page done: its lists give back the room they grew past their sizes.
inline void give_back_capacity(PaginatedPage& page)
{
    page.body.shrink_to_fit();
    page.footnotes.shrink_to_fit();
    page.endnotes.shrink_to_fit();
    if (page.header)
        page.header->shrink_to_fit();
    if (page.footer)
        page.footer->shrink_to_fit();
    page.column_rules.shrink_to_fit();
    page.exclusions.shrink_to_fit();
    page.wraps.shrink_to_fit();
}

// Pages held by shared pointer and never changed once held: a rendered page reads the same
// page as the paginated stage, and a page taken over after an edit stays the same object.
class PageList {
public:
    using Shared = std::shared_ptr<PaginatedPage const>;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = PaginatedPage;
        using difference_type = std::ptrdiff_t;
        using pointer = PaginatedPage const*;
        using reference = PaginatedPage const&;

        const_iterator() = default;
        explicit const_iterator(std::vector<Shared>::const_iterator at)
            : m_at(at)
        {
        }
        reference operator*() const { return **m_at; }
        pointer operator->() const { return m_at->get(); }
        reference operator[](difference_type n) const { return *m_at[n]; }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(m_at++); }
        const_iterator& operator--()
        {
            --m_at;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(m_at--); }
        const_iterator& operator+=(difference_type n)
        {
            m_at += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n)
        {
            m_at -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const_iterator const& a, const_iterator const& b) { return a.m_at - b.m_at; }
        friend bool operator==(const_iterator const& a, const_iterator const& b) { return a.m_at == b.m_at; }
        friend auto operator<=>(const_iterator const& a, const_iterator const& b) { return a.m_at <=> b.m_at; }

    private:
        std::vector<Shared>::const_iterator m_at {};
    };
    using iterator = const_iterator;
    using value_type = PaginatedPage;
    using size_type = size_t;

    PageList() = default;
    PageList(std::vector<PaginatedPage>&& pages)
    {
        m_pages.reserve(pages.size());
        for (auto& page : pages)
            push_back(std::move(page));
    }

    size_t size() const { return m_pages.size(); }
    bool empty() const { return m_pages.empty(); }
    PaginatedPage const& operator[](size_t i) const { return *m_pages[i]; }
    PaginatedPage const& at(size_t i) const { return *m_pages.at(i); }
    PaginatedPage const& front() const { return *m_pages.front(); }
    PaginatedPage const& back() const { return *m_pages.back(); }
    const_iterator begin() const { return const_iterator(m_pages.begin()); }
    const_iterator end() const { return const_iterator(m_pages.end()); }
    // The page's own pointer, for a reader that keeps it.
    Shared const& shared(size_t i) const { return m_pages[i]; }
    std::vector<Shared> const& shared_pages() const { return m_pages; }

    void reserve(size_t count) { m_pages.reserve(count); }
    void push_back(Shared page) { m_pages.push_back(std::move(page)); }
    void push_back(PaginatedPage page)
    {
        give_back_capacity(page);
        m_pages.push_back(std::make_shared<PaginatedPage>(std::move(page)));
    }
    void pop_back() { m_pages.pop_back(); }
    // Page i becomes `page`; whoever holds the old one keeps it as it was.
    void replace(size_t i, PaginatedPage page)
    {
        give_back_capacity(page);
        m_pages[i] = std::make_shared<PaginatedPage>(std::move(page));
    }
    // Page i to be changed and put back with `replace`: moved out when the list alone holds it
    // (a page laid out by this pagination), else copied, so that a reader holding it keeps it
    // as it was. The pages the list makes are not const objects: one held nowhere else may be
    // taken apart.
    PaginatedPage take_or_clone(size_t i)
    {
        if (m_pages[i].use_count() == 1)
            return std::move(const_cast<PaginatedPage&>(*m_pages[i]));
        return clone_page(*m_pages[i]);
    }
    // Takes page i out (its slot holds nothing from then on).
    Shared take(size_t i) { return std::move(m_pages[i]); }
    // Page i to be changed where it stands, for every holder at once: only what shows the same
    // (its paragraphs put to sleep or woken), on the window's thread while no reader runs.
    PaginatedPage& in_place(size_t i) { return const_cast<PaginatedPage&>(*m_pages[i]); }

private:
    std::vector<Shared> m_pages;
};

}
