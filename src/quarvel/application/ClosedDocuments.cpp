#include "quarvel/application/ClosedDocuments.h"

#include <algorithm>

namespace quarvel::app {

bool ClosedDocuments::follow(std::span<document::DocumentHandle const> open)
{
    for (auto const& weak : m_last) {
        auto handle = weak.lock();
        if (handle.is_null())
            m_freed = true;
        else if (std::find(open.begin(), open.end(), handle) == open.end())
            m_closing.push_back(weak);
    }
    std::erase_if(m_closing, [&](document::WeakDocumentHandle const& weak) {
        if (!weak.lock().is_null())
            return false;
        m_freed = true;
        return true;
    });
    m_last.clear();
    for (auto const& handle : open)
        m_last.push_back(handle.weak());
    if (!m_freed || !m_closing.empty())
        return false;
    m_freed = false;
    m_giver.give_back();
    return true;
}

}
