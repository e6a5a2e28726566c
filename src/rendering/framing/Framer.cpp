#include "rendering/framing/Framer.h"

namespace quarvel::rendering {

FramedDocument Framer::frame(Numbered const&, FontRegistry&, bool, float)
{
    // No sections are framed until section, paragraph and run records exist.
    return {};
}

}
