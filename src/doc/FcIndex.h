#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarvel::doc {

// Which property record covers a file position: the FC ranges of the records (which may
// overlap and leave gaps) cut into sorted, disjoint segments, each naming the first record in
// file order that covers it. Built once; a Cursor answers lookups along a walk in increasing
// positions in constant time and jumps by binary search otherwise.
class FcIndex {
public:
    static constexpr uint32_t none = 0xFFFFFFFF;

    struct Range {
        uint32_t fc_start;
        uint32_t fc_end;
    };
    // `ranges[i]` is the range of record i.
    static FcIndex build(std::vector<Range> const& ranges);

    template<typename Record>
    static FcIndex build_for(std::vector<Record> const& records)
    {
        std::vector<Range> ranges;
        ranges.reserve(records.size());
        for (auto const& record : records)
            ranges.push_back(Range { record.fc_start, record.fc_end });
        return build(ranges);
    }

    size_t segment_count() const { return m_owners.size(); }

    class Cursor {
    public:
        explicit Cursor(FcIndex const& index)
            : m_index(&index)
        {
        }
        // The record covering `fc`, or none.
        uint32_t find(uint32_t fc);

    private:
        FcIndex const* m_index;
        size_t m_segment { 0 };
    };

    Cursor cursor() const { return Cursor(*this); }

private:
    // Segment k covers [m_starts[k], m_starts[k + 1]); the last one ends at m_end.
    std::vector<uint32_t> m_starts;
    std::vector<uint32_t> m_owners;
};

}
