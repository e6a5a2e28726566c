#include "docx/parts/ModelSize.h"

#include <cstring>

namespace quarvel::docx {

std::size_t count_element_tags(std::string_view xml)
{
    std::size_t count = 0;
    char const* at = xml.data();
    char const* const end = xml.data() + xml.size();
    while (at < end) {
        auto const* open = static_cast<char const*>(std::memchr(at, '<', static_cast<std::size_t>(end - at)));
        if (!open || open + 1 >= end)
            break;
        char next = open[1];
        if (next != '/' && next != '?' && next != '!')
            ++count;
        at = open + 1;
    }
    return count;
}

std::uint64_t estimated_model_size(std::string_view xml)
{
    return count_element_tags(xml) * model_bytes_per_element + xml.size();
}

}
