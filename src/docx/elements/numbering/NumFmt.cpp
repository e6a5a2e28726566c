/*
 * Builds a number format with w:val set and w:format left absent.
 */
#include "docx/elements/numbering/NumFmt.h"

namespace quarvel::docx {

NumFmt NumFmt::make(ST_NumberFormat format)
{
    NumFmt record;
    record.val.set(format);
    return record;
}

}
