#pragma once

#include <string>
#include <string_view>

namespace quarvel::rendering {

// The full Unicode upper-case form of a text, in no particular language: ß becomes SS, ŉ
// becomes ʼN. Text that is not UTF-8 is upper-cased in ASCII only.
std::string upper_case(std::string_view);

}
