/*
 * Keeps a table style reference as the escaped text of the file from reading to writing, with no
 * unescaping in between.
 */
#include "docx/elements/table/TblStyle.h"

#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"

namespace quarvel::docx {

TblStyle TblStyle::make(std::string escaped_id)
{
    TblStyle style;
    set_val(style.val, std::move(escaped_id));
    return style;
}

std::string_view TblStyle::style_id() const
{
    // The view points into this record's own string, so it must not outlive the record or a change
    // of val.
    return val.raw_val ? std::string_view(*val.raw_val) : std::string_view();
}

TblStyle TblStyle::read_attributes(StartTag const& tag, ElementReader& reader)
{
    return TblStyle { read_string_val(tag, reader) };
}

void TblStyle::read(StartTag const& tag, ElementReader& reader)
{
    reader.read_leaf(tag, "w:tblStyle");
}

stdx::ErrorOr<void> TblStyle::write(TextSink& sink) const
{
    write_start(sink, "w:tblStyle");
    write_val_attributes(sink, val);
    write_empty_close(sink);
    return sink.status();
}

}
