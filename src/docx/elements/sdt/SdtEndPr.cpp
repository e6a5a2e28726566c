#include "docx/elements/sdt/SdtEndPr.h"

#include "docx/elements/run/RPr.h"

namespace quarvel::docx {

RPr const* SdtEndPr::r_pr() const
{
    return last<RPr>();
}

}
