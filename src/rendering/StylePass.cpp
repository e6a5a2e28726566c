#include "rendering/StylePass.h"

namespace quarvel::rendering {

Styled StylePass::apply(docx::Docx const& document)
{
    // The copy passes through unstyled until typed paragraph, run and style records exist.
    return Styled { document.clone() };
}

}
