// Opens any bytes as a package and, when that works, saves it and opens the result again.
#include "docx/parts/Docx.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    using namespace quarvel::docx;
    auto opened = Docx::open(std::string(reinterpret_cast<char const*>(data), size));
    if (opened.is_error())
        return 0;
    // A package that opened read-only saves under a new name, without what it could not keep.
    auto saved = opened->save_to_bytes(Docx::SaveMode::SaveAs);
    if (saved.is_error())
        return 0;
    auto reopened = Docx::open(saved.release_value());
    (void)reopened;
    return 0;
}
