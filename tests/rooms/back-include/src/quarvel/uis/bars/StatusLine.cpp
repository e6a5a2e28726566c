// A bar of the window's furniture reaching for the whole application: refused.
#include "quarvel/Application.h"
