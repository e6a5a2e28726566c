#pragma once

#include "quarvel/Palette.h"
