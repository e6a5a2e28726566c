#pragma once

#include "quarvel/storage/Settings.h"
