#pragma once

// The settings room reaching up into the window's furniture: the check refuses it.
#include "quarvel/uis/Menu.h"
