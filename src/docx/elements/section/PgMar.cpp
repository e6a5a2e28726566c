#include "docx/elements/section/PgMar.h"

namespace quarvel::docx {

PgMar PgMar::make(PageMargins const& margins)
{
    PgMar record;
    set_kept(record.top, SignedTwipsMeasure { margins.top });
    set_kept(record.right, TwipsMeasure { margins.right });
    set_kept(record.bottom, SignedTwipsMeasure { margins.bottom });
    set_kept(record.left, TwipsMeasure { margins.left });
    set_kept(record.header, TwipsMeasure { margins.header });
    set_kept(record.footer, TwipsMeasure { margins.footer });
    set_kept(record.gutter, TwipsMeasure { margins.gutter });
    return record;
}

template<typename Measure, typename Twips>
static Twips twips_or(KeptValue<Measure> const& field, Twips fallback)
{
    return field.value ? field.value->twips : fallback;
}

PageMargins PgMar::margins() const
{
    PageMargins defaults;
    return PageMargins {
        twips_or(top, defaults.top),
        twips_or(right, defaults.right),
        twips_or(bottom, defaults.bottom),
        twips_or(left, defaults.left),
        twips_or(header, defaults.header),
        twips_or(footer, defaults.footer),
        twips_or(gutter, defaults.gutter),
    };
}

}
