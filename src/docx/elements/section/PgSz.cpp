#include "docx/elements/section/PgSz.h"

namespace quarvel::docx {

PgSz PgSz::make(PageSize size)
{
    PgSz record;
    record.w.set(TwipsMeasure { size.width });
    record.h.set(TwipsMeasure { size.height });
    if (size.landscape)
        record.orient.set(ST_PageOrientation::Landscape);
    return record;
}

PageSize PgSz::size() const
{
    PageSize defaults;
    return PageSize {
        w.value_or(TwipsMeasure { defaults.width }).value,
        h.value_or(TwipsMeasure { defaults.height }).value,
        orient.value() == ST_PageOrientation::Landscape,
    };
}

}
