#pragma once

#include "docx/core/Element.h"
#include "docx/core/GenericElement.h"

#include <string_view>

namespace quarvel::docx {

// Builds an element that no kind names, held as a generic record.
class GenericBuilder {
public:
    explicit GenericBuilder(std::string_view name);

    // Values and text are stored escaped, as read from a file.
    GenericBuilder& attribute(std::string_view name, std::string_view value);
    GenericBuilder& child(Element);
    GenericBuilder& text(std::string_view escaped);

    Element build();

private:
    GenericElement m_record;
};

}
