#pragma once

#include <cstddef>
#include <utility>

namespace quarvel::stdx {

// The elements of a list from a place on, moved aside while others go in at that place one
// after another, and put back after them once: each element moves twice, not once per element
// put in. `List` is a vector-like list (std::vector, docx::ElementList).
template<typename List>
class TailAside {
public:
    TailAside() = default;
    TailAside(TailAside const&) = delete;
    TailAside& operator=(TailAside const&) = delete;
    ~TailAside() { restore(); }

    // Puts back what stands aside, then sets aside the elements of `list` from `from` on;
    // false (nothing aside) when `from` lies past the list's end.
    bool set_aside(List& list, size_t from)
    {
        restore();
        if (from > list.size())
            return false;
        m_aside.reserve(list.size() - from);
        for (size_t i = from; i < list.size(); ++i)
            m_aside.push_back(std::move(list[i]));
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(from), list.end());
        m_list = &list;
        return true;
    }
    // Whether elements stand aside (none when they were set aside from the list's end).
    bool active() const { return m_list != nullptr; }
    // The elements set aside, at the list's end.
    void restore()
    {
        if (!m_list)
            return;
        m_list->reserve(m_list->size() + m_aside.size());
        for (auto& element : m_aside)
            m_list->push_back(std::move(element));
        m_aside.clear();
        m_list = nullptr;
    }

private:
    List* m_list { nullptr };
    List m_aside;
};

}
