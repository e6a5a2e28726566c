#pragma once

#include "quarvel/uis/modals/Modal.h"

namespace quarvel::app {

// The open-matter form: the client number, then the matter number, one under the other, each
// a one-line field taking any text.
void matter_form(Modal::Matter&);

}
