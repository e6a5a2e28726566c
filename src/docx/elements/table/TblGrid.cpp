/*
 * Holds a grid's columns apart from its other children, both when reading and when writing.
 * Columns go into their own list and the rest into children. Writing emits the columns first, so a
 * child that stood between two columns comes out after the last one.
 */
#include "docx/elements/table/TblGrid.h"

#include "docx/core/Attribute.h"
#include "docx/core/ElementReader.h"
#include "docx/core/ElementWriter.h"
#include "docx/elements/table/GridCol.h"

namespace quarvel::docx {

TblGrid TblGrid::make(std::span<uint32_t const> widths)
{
    TblGrid grid;
    grid.columns.reserve(widths.size());
    for (uint32_t width : widths)
        grid.columns.push_back(GridColumn::make(width));
    return grid;
}

TblGrid TblGrid::read_attributes(StartTag const& tag, ElementReader& reader)
{
    return TblGrid { {}, {}, reader.read_all_attributes(tag) };
}

void TblGrid::read(StartTag const& tag, ElementReader& reader)
{
    reader.read_content(
        tag, "w:tblGrid",
        [&](StartTag const& child) {
            if (child.name == "w:gridCol") {
                // The column's attributes are taken from its tag before read_content goes through
                // the element's content.
                columns.push_back(GridColumn::read_attributes(child, reader));
                GridCol::read_content(child, reader);
            } else if (auto element = reader.read_child(child, Kind::TblGrid)) {
                // When read_child returns nothing, no child is added.
                children.push_back(std::move(*element));
            }
        },
        [](xml::Event const&) {});
}

stdx::ErrorOr<void> TblGrid::write(TextSink& sink) const
{
    write_start(sink, "w:tblGrid");
    write_attributes(sink, attributes);
    // A grid with neither columns nor children becomes a single empty tag; otherwise the '>' below
    // ends the start tag, which stays open for the attributes.
    if (columns.empty() && children.empty()) {
        write_empty_close(sink);
        return sink.status();
    }
    sink.append('>');
    for (auto const& column : columns)
        TRY(GridCol::write_column(sink, column));
    for (auto const& child : children)
        TRY(child.write(sink));
    write_end(sink, "w:tblGrid");
    return sink.status();
}

}
