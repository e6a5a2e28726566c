#pragma once

#include "quarvel/application/Pump.h"
