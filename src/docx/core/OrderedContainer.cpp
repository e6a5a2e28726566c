#include "docx/core/OrderedContainer.h"

#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"
#include "docx/core/GenericElement.h"
#include "docx/core/SchemaOrder.h"

#include <algorithm>
#include <limits>

namespace quarvel::docx {

namespace {

constexpr size_t unlisted = std::numeric_limits<size_t>::max();

size_t rank_in(ChildSequence sequence, Element const& child)
{
    return SchemaOrder { sequence }.place(element_name(child)).value_or(unlisted);
}

// A listed child with the unlisted children that follow it.
struct Run {
    size_t rank;
    size_t begin;
    size_t end;
};

// Writes `children` in the order of `sequence`: a listed child moves together with the
// unlisted children after it; unlisted children before the first listed one stay first.
stdx::ErrorOr<void> write_in_sequence(TextSink& sink, std::span<Element const> children, ChildSequence sequence)
{
    bool in_order = true;
    size_t previous = 0;
    for (auto const& child : children) {
        size_t rank = rank_in(sequence, child);
        if (rank == unlisted)
            continue;
        in_order = in_order && rank >= previous;
        previous = rank;
    }
    if (in_order) {
        for (auto const& child : children)
            TRY(child.write(sink));
        return {};
    }

    std::vector<Run> runs;
    for (size_t i = 0; i < children.size(); ++i) {
        size_t rank = rank_in(sequence, children[i]);
        if (rank == unlisted && !runs.empty())
            runs.back().end = i + 1;
        else
            runs.push_back(Run { rank == unlisted ? 0 : rank, i, i + 1 });
    }
    std::stable_sort(runs.begin(), runs.end(), [](Run const& a, Run const& b) { return a.rank < b.rank; });
    for (auto const& run : runs) {
        for (size_t i = run.begin; i < run.end; ++i)
            TRY(children[i].write(sink));
    }
    return {};
}

}

void OrderedContainer::read_children_of(StartTag const& tag, ElementReader& reader, Kind self)
{
    reader.read_children(tag, self, children);
}

stdx::ErrorOr<void> OrderedContainer::write_ordered(TextSink& sink, Kind self, ChildSequence sequence) const
{
    auto name = kind_xml_name(self);
    write_start(sink, name);
    write_attributes(sink, attributes);
    if (children.empty() && !kind_always_has_end_tag(self)) {
        write_empty_close(sink);
        return sink.status();
    }
    sink.append('>');
    TRY(write_in_sequence(sink, children, sequence));
    write_end(sink, name);
    return sink.status();
}

}
