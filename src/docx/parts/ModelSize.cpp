/*
 * Estimates a part's memory cost from its raw XML by counting element tags: 11 bytes holding two
 * elements give 2 * 256 + 11 = 523.
 */
#include "docx/parts/ModelSize.h"

namespace quarvel::docx {

std::size_t count_element_tags(std::string_view xml)
{
    // Branch-free, so the compiler can count many bytes a step.
    std::size_t count = 0;
    auto const* bytes = reinterpret_cast<unsigned char const*>(xml.data());
    // Comparing `i + 1` avoids underflow on empty text, and a final '<' is not counted.
    for (std::size_t i = 0; i + 1 < xml.size(); ++i) {
        unsigned char next = bytes[i + 1];
        count += (bytes[i] == '<') & (next != '/') & (next != '?') & (next != '!');
    }
    return count;
}

std::uint64_t estimated_model_size(std::string_view xml)
{
    return count_element_tags(xml) * model_bytes_per_element + xml.size();
}

}
