#include "docx/elements/table/Tc.h"

#include "docx/core/ElementReader.h"
#include "docx/elements/table/TcPr.h"

namespace quarvel::docx {

// The properties, then the content.
static constexpr std::string_view child_names[] = { "w:tcPr", "w:p w:tbl w:sdt w:customXml w:altChunk" };

constinit SchemaOrder const Tc::order { child_names };

Tc Tc::make()
{
    Tc cell;
    cell.block_id = next_block_id();
    return cell;
}

Tc Tc::clone_with_new_id() const
{
    Tc copy;
    copy.copy_with_new_id(*this);
    return copy;
}

TcPr const* Tc::tc_pr() const
{
    return last_of<TcPr>(children);
}

TcPr* Tc::tc_pr()
{
    return last_of<TcPr>(children);
}

TcPr& Tc::ensure_tc_pr()
{
    return ensure<TcPr>(order);
}

Tc Tc::read_attributes(StartTag const& tag, ElementReader& reader)
{
    Tc cell;
    cell.start(tag, reader);
    return cell;
}

void Tc::read(StartTag const& tag, ElementReader& reader)
{
    reader.read_children(tag, Kind::Tc, children);
    order.sort(children);
}

stdx::ErrorOr<void> Tc::write(TextSink& sink) const
{
    return write_container(sink, Kind::Tc, attributes, children);
}

}
