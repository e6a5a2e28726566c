#pragma once

#include "stdx/ErrorOr.h"

#include <utility>

namespace quarvel::docx {

class Element;
class ElementList;
class TextSink;

// Properties an element held more than once (two w:rPr in one run: invalid, but Word-made
// files have them). The first absorbs the later ones, so that the later ones are in effect;
// while the merged properties stay as they were made, the elements are written back as read.
class PropertiesAsRead {
public:
    using Absorb = void (*)(Element& held, Element& later);

    PropertiesAsRead() = default;
    explicit PropertiesAsRead(PropertiesAsRead const&);
    PropertiesAsRead(PropertiesAsRead&& other) noexcept
        : m_kept(std::exchange(other.m_kept, nullptr))
    {
    }
    PropertiesAsRead& operator=(PropertiesAsRead&& other) noexcept
    {
        std::swap(m_kept, other.m_kept);
        return *this;
    }
    ~PropertiesAsRead()
    {
        if (m_kept) [[unlikely]]
            release();
    }

    // Whether nothing is kept as read.
    bool empty() const { return !m_kept; }

    // Keeps `held` and `repeats` as read, then absorbs the repeats into `held` in order.
    void absorb(Element& held, ElementList repeats, Absorb);
    // The properties as read when `held` is still the merge, else `held` as it is.
    stdx::ErrorOr<void> write(TextSink&, Element const& held) const;

private:
    struct Kept;
    void release() noexcept;
    // Null unless the properties were repeated: one pointer in every paragraph and run.
    Kept* m_kept { nullptr };
};

}
