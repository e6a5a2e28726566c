/*
 * Builds, reads and writes the w:gridSpan leaf around a single decimal w:val. The value comes from
 * the attribute step and read only goes through the leaf's content; writing reports the sink's
 * status.
 */
#include "docx/elements/table/GridSpan.h"

#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"

namespace quarvel::docx {

GridSpan GridSpan::make(int64_t columns)
{
    GridSpan span;
    set_val(span.val, columns);
    return span;
}

GridSpan GridSpan::read_attributes(StartTag const& tag, ElementReader& reader)
{
    return GridSpan { read_decimal_val(tag, reader) };
}

void GridSpan::read(StartTag const& tag, ElementReader& reader)
{
    reader.read_leaf(tag, "w:gridSpan");
}

stdx::ErrorOr<void> GridSpan::write(TextSink& sink) const
{
    write_start(sink, "w:gridSpan");
    write_val_attributes(sink, val);
    write_empty_close(sink);
    return sink.status();
}

}
