#pragma once

#include "quarvel/panels/Library.h"
