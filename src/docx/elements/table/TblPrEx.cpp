#include "docx/elements/table/TblPrEx.h"

namespace quarvel::docx {

static constexpr std::string_view property_names[] = {
    "w:tblW", "w:jc", "w:tblCellSpacing", "w:tblInd", "w:tblBorders", "w:shd", "w:tblLayout", "w:tblCellMar", "w:tblLook",
    "w:tblPrExChange",
};

constinit SchemaOrder const TblPrEx::order { property_names };

TblPrEx TblPrEx::read_attributes(StartTag const& tag, ElementReader& reader)
{
    TblPrEx exceptions;
    exceptions.read_start(tag, reader);
    return exceptions;
}

void TblPrEx::read(StartTag const& tag, ElementReader& reader)
{
    read_content(tag, reader, Kind::TblPrEx);
}

stdx::ErrorOr<void> TblPrEx::write(TextSink& sink) const
{
    return write_list(sink, Kind::TblPrEx);
}

}
