#include "docx/elements/fields/Hyperlink.h"

#include "docx/elements/notes/AttributeLookup.h"

namespace quarvel::docx {

void Hyperlink::set_anchor(std::string_view plain)
{
    set_attribute(attributes, "w:anchor", escaped_attribute_value(plain));
}

void Hyperlink::set_tooltip(std::string_view plain)
{
    set_attribute(attributes, "w:tooltip", escaped_attribute_value(plain));
}

}
