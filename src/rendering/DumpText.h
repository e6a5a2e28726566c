#pragma once

#include <string>

namespace quarvel::rendering {

// A length in the text dumps of the layout stages: at most two decimals, trailing zeros
// dropped, "nan", "inf" and "-inf" spelled out, never "-0".
std::string dump_number(float value);

}
