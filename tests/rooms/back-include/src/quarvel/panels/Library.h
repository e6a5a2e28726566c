#pragma once

// A tool panel reaching up into the frame loop's own files: refused.
#include "quarvel/application/Pump.h"
