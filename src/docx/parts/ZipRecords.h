#pragma once

#include <cstddef>
#include <cstdint>

// The fixed parts of a zip archive's records, read and written alike.
namespace quarvel::docx::zip {

constexpr std::size_t local_header_size = 30;
constexpr std::size_t central_header_size = 46;
constexpr std::uint16_t utf8_name_flag = 0x0800;
constexpr std::uint16_t method_stored = 0;
constexpr std::uint16_t method_deflated = 8;

}
