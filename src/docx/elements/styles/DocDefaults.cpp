/*
 * Reaches the default run and paragraph properties in two steps, the wrapper element and then its
 * properties, giving null when the wrapper is absent.
 */
#include "docx/elements/styles/DocDefaults.h"

#include "docx/elements/styles/PPrDefault.h"
#include "docx/elements/styles/RPrDefault.h"

namespace quarvel::docx {

RPr const* DocDefaults::run_properties() const
{
    auto const* defaults = r_pr_default();
    return defaults ? defaults->r_pr() : nullptr;
}

PPr const* DocDefaults::paragraph_properties() const
{
    auto const* defaults = p_pr_default();
    return defaults ? defaults->p_pr() : nullptr;
}

}
