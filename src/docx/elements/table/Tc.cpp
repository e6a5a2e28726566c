/*
 * Gives the order of a cell's children and looks its properties up among them.
 */
#include "docx/elements/table/Tc.h"

#include "docx/elements/table/TcPr.h"

namespace quarvel::docx {

// The properties, then the content.
static constexpr std::string_view child_names[] = { "w:tcPr", "w:p w:tbl w:sdt w:customXml w:altChunk" };

// Names in one string share a slot: paragraphs and tables may alternate, but w:tcPr precedes both.
constinit SchemaOrder const Tc::order { child_names };

Tc Tc::make()
{
    Tc cell;
    return cell;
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

}
