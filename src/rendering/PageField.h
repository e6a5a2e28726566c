#pragma once

#include <cstdint>

namespace quarvel::rendering {

enum class PageFieldKind : uint8_t {
    Page = 0,      // PAGE
    PageCount = 1, // NUMPAGES
};

// A page-number field of the document, whose result the layout fills in.
struct PageField {
    PageFieldKind kind { PageFieldKind::Page };
};

}
