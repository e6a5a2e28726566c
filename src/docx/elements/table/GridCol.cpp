/*
 * Reads and writes one w:gridCol as a leaf element. The attributes are handled by GridColumn, and
 * the element's name and tags by two helpers that the record's own read and write call.
 */
#include "docx/elements/table/GridCol.h"

#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"

namespace quarvel::docx {

GridCol GridCol::read_attributes(StartTag const& tag, ElementReader& reader)
{
    return GridCol { GridColumn::read_attributes(tag, reader) };
}

void GridCol::read(StartTag const& tag, ElementReader& reader)
{
    read_content(tag, reader);
}

stdx::ErrorOr<void> GridCol::write(TextSink& sink) const
{
    return write_column(sink, column);
}

void GridCol::read_content(StartTag const& tag, ElementReader& reader)
{
    reader.read_leaf(tag, "w:gridCol");
}

stdx::ErrorOr<void> GridCol::write_column(TextSink& sink, GridColumn const& column)
{
    // The order matters: attributes must be written while the start tag is open. The sink's status
    // is checked once, after the last write.
    write_start(sink, "w:gridCol");
    column.write_attributes(sink);
    write_empty_close(sink);
    return sink.status();
}

}
