#include "rendering/PageFields.h"

namespace quarvel::rendering {

std::vector<PageField> PageFields::collect(docx::Docx&)
{
    // Fields are found once simple and complex field records exist.
    return {};
}

void PageFields::fill(std::vector<PageField> const&, docx::Docx&, Paginated&)
{
}

}
