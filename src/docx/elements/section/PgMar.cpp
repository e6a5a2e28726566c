#include "docx/elements/section/PgMar.h"

namespace quarvel::docx {

PgMar PgMar::make(PageMargins const& margins)
{
    PgMar record;
    record.top.set(SignedTwipsMeasure { margins.top });
    record.right.set(TwipsMeasure { margins.right });
    record.bottom.set(SignedTwipsMeasure { margins.bottom });
    record.left.set(TwipsMeasure { margins.left });
    record.header.set(TwipsMeasure { margins.header });
    record.footer.set(TwipsMeasure { margins.footer });
    record.gutter.set(TwipsMeasure { margins.gutter });
    return record;
}

template<typename M>
static typename M::Value twips_or(Typed<M> const& field, typename M::Value fallback)
{
    return field.value_or(M { fallback }).value;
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
