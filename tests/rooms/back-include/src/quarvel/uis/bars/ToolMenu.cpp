// A menu reaching up into a tool panel: refused.
#include "quarvel/panels/Library.h"
