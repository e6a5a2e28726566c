#pragma once

#include "docx/elements/table/GridColumn.h"
#include "stdx/ErrorOr.h"

namespace quarvel::docx {

// A grid column met outside a table grid (w:gridCol); inside a grid the columns are held
// by the grid itself.
struct GridCol {
    GridColumn column;

    static GridCol read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> write(TextSink&) const;

    // The leaf loop and the writer every grid column shares.
    static void read_content(StartTag const&, ElementReader&);
    static stdx::ErrorOr<void> write_column(TextSink&, GridColumn const&);
};

}
