#include "docx/elements/section/NoteProperties.h"

#include "docx/elements/section/SectionLeaves.h"

namespace quarvel::docx {

template<typename Record>
std::optional<ST_FtnPos> NoteProperties<Record>::position() const
{
    auto const* pos = this->template last<Pos>();
    return pos ? pos->val.value : std::nullopt;
}

template struct NoteProperties<FootnotePr>;
template struct NoteProperties<EndnotePr>;

}
