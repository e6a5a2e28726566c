#include "docx/elements/section/PgSz.h"

namespace quarvel::docx {

PgSz PgSz::make(PageSize size)
{
    PgSz record;
    set_kept(record.w, TwipsMeasure { size.width });
    set_kept(record.h, TwipsMeasure { size.height });
    if (size.landscape)
        set_kept(record.orient, ST_PageOrientation::Landscape);
    return record;
}

PageSize PgSz::size() const
{
    PageSize defaults;
    return PageSize {
        w.value ? w.value->twips : defaults.width,
        h.value ? h.value->twips : defaults.height,
        orient.value == ST_PageOrientation::Landscape,
    };
}

}
