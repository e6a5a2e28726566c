#pragma once

#include <string>
#include <string_view>

namespace quarvel::rendering {

// UTF-8 text of Mac OS Roman bytes (every byte decodes).
std::string decode_mac_roman(std::string_view bytes);

}
