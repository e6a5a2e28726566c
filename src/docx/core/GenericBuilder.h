#pragma once

#include "docx/core/Element.h"
#include "docx/core/GenericElement.h"

#include <string_view>

namespace quarvel::docx {

// Builds an element held as a generic record: of a kind read whole, or unrecognised.
class GenericBuilder {
public:
    // An element of `kind`, named by the kind's XML name.
    explicit GenericBuilder(Kind kind);
    // An unrecognised element of the given name.
    explicit GenericBuilder(std::string_view name);

    // Values and text are stored escaped, as read from a file.
    GenericBuilder& attribute(std::string_view name, std::string_view value);
    GenericBuilder& child(Element);
    GenericBuilder& text(std::string_view escaped);

    Element build();

private:
    Kind m_kind;
    GenericElement m_record;
};

}
