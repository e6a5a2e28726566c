#include "docx/elements/numbering/NumFmt.h"

namespace quarvel::docx {

NumFmt NumFmt::make(ST_NumberFormat format)
{
    NumFmt record;
    set_kept(record.val, format);
    return record;
}

}
