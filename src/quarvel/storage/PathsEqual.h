#pragma once

#include <string_view>

namespace quarvel::app {

// Whether two paths name the same path by their components: equal texts, or both absolute or
// both relative with equal components one by one. Repeated and trailing separators and "."
// (except a leading one) are no components; ".." is one like a name. Letter case counts; the
// file system is not asked.
bool paths_equal(std::string_view a, std::string_view b);

}
