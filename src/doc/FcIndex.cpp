/*
 * Finds which of a set of ranges covers a file position. Building flattens the ranges into sorted
 * segment starts with an owner for each, where a segment runs to the next start and gaps belong to
 * none. A cursor remembers its last segment, so lookups at rising positions seldom need a search.
 */
#include "doc/FcIndex.h"

#include <algorithm>
#include <set>

namespace quarvel::doc {

FcIndex FcIndex::build(std::vector<Range> const& ranges)
{
    // Pages usually hold rising, disjoint ranges: then each range is its own segment.
    bool rising = true;
    uint32_t previous_end = 0;
    for (Range const& range : ranges) {
        if (range.fc_start >= range.fc_end || range.fc_start < previous_end) {
            rising = false;
            break;
        }
        previous_end = range.fc_end;
    }
    if (rising) {
        FcIndex index;
        index.m_starts.reserve(2 * ranges.size());
        index.m_owners.reserve(2 * ranges.size());
        for (uint32_t i = 0; i < ranges.size(); ++i) {
            // A range that touches the one before takes over its closing entry: 10 to 20 and 20 to
            // 30 give starts 10, 20, 30 with owners 0, 1, none.
            if (!index.m_starts.empty() && index.m_starts.back() == ranges[i].fc_start)
                index.m_owners.back() = i;
            else {
                index.m_starts.push_back(ranges[i].fc_start);
                index.m_owners.push_back(i);
            }
            index.m_starts.push_back(ranges[i].fc_end);
            index.m_owners.push_back(none);
        }
        return index;
    }

    struct Event {
        uint32_t fc;
        bool opens;
        uint32_t record;
    };
    std::vector<Event> events;
    events.reserve(2 * ranges.size());
    for (uint32_t i = 0; i < ranges.size(); ++i) {
        // An empty range would open and close at one position, and the unordered sort could leave
        // it active for good.
        if (ranges[i].fc_start >= ranges[i].fc_end)
            continue;
        events.push_back({ ranges[i].fc_start, true, i });
        events.push_back({ ranges[i].fc_end, false, i });
    }
    std::sort(events.begin(), events.end(), [](Event const& a, Event const& b) { return a.fc < b.fc; });

    FcIndex index;
    std::set<uint32_t> active;
    size_t e = 0;
    while (e < events.size()) {
        uint32_t fc = events[e].fc;
        for (; e < events.size() && events[e].fc == fc; ++e) {
            if (events[e].opens)
                active.insert(events[e].record);
            else
                active.erase(events[e].record);
        }
        // Where ranges overlap, the lowest number wins: 0 to 10 and 5 to 20 give owner 0 up to 10,
        // then 1 up to 20.
        uint32_t owner = active.empty() ? none : *active.begin();
        if (!index.m_owners.empty() && index.m_owners.back() == owner)
            continue;
        index.m_starts.push_back(fc);
        index.m_owners.push_back(owner);
    }
    return index;
}

uint32_t FcIndex::Cursor::find(uint32_t fc)
{
    auto const& starts = m_index->m_starts;
    size_t count = starts.size();
    if (count == 0 || fc < starts[0])
        return none;
    auto covers = [&](size_t k) { return starts[k] <= fc && (k + 1 == count || fc < starts[k + 1]); };
    // Tries the current segment, then the next, then searches. The position is at least the first
    // start here, so the subtraction cannot go below zero.
    if (!covers(m_segment)) {
        if (m_segment + 1 < count && covers(m_segment + 1))
            ++m_segment;
        else
            m_segment = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), fc) - starts.begin()) - 1;
    }
    return m_index->m_owners[m_segment];
}

}
