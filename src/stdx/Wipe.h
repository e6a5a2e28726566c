#pragma once

#include <string>

namespace quarvel::stdx {

// Overwrites every byte a string holds, its whole capacity, with zeros that the compiler may
// not leave out, then empties it. For secrets such as typed passwords: a plain clear() leaves
// the characters in memory.
void wipe(std::string&);

}
