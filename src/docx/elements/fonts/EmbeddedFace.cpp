#include "docx/elements/fonts/EmbeddedFace.h"

namespace quarvel::docx {

std::string EmbeddedFace::load_name() const
{
    std::string name;
    auto suffix = face_name_suffix(style);
    name.reserve(family.size() + suffix.size());
    name.append(family);
    name.append(suffix);
    return name;
}

}
