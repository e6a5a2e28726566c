// Reads any bytes as a part into the element model and writes it back; the written text
// must read again without a crash.
#include "docx/core/PartReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    using namespace quarvel::docx;
    std::string_view input(reinterpret_cast<char const*>(data), size);
    ReadContext context;
    auto root = read_part_element(input, context);
    if (!root)
        return 0;
    std::string written = write_element_to_string(*root);
    ReadContext again;
    auto reread = read_part_element(written, again);
    if (reread)
        (void)write_element_to_string(*reread);
    return 0;
}
