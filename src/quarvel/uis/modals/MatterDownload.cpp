#include "quarvel/Application.h"
#include "quarvel/uis/modals/Modal.h"

namespace quarvel::app {

// The matter's download comes with the document-management work; until then OK only closes.
void Modal::submit_matter(Matter& matter, Application&)
{
    matter.close = true;
}

}
