/*
 * Walks a tree without recursion, keeping one stack level per open child list, so deep nesting
 * uses heap instead of call stack.
 */
#include "docx/core/Descendants.h"

namespace quarvel::docx {

Descendants::Descendants(std::span<Element const> list)
{
    m_levels.push_back(Level { list, 0 });
}

std::optional<WalkStep> Descendants::next()
{
    if (m_pending) {
        m_levels.push_back(Level { *m_pending, 0 });
        m_pending.reset();
        return WalkStep { WalkStep::Type::Descend };
    }
    if (m_levels.empty())
        return std::nullopt;
    Level& level = m_levels.back();
    if (level.next == level.list.size()) {
        // The outermost list was opened without a Descend, so its end gives nothing instead of an
        // Ascend.
        m_levels.pop_back();
        if (m_levels.empty())
            return std::nullopt;
        return WalkStep { WalkStep::Type::Ascend };
    }
    Element const& element = level.list[level.next++];
    if (auto children = element.children())
        m_pending = *children;
    return WalkStep { WalkStep::Type::Visit, &element };
}

}
