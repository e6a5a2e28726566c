#include "docx/elements/fields/Hyperlink.h"


namespace quarvel::docx {

void Hyperlink::set_anchor(std::string_view plain)
{
    attributes.set("w:anchor", escaped_attribute_value(plain));
}

void Hyperlink::set_tooltip(std::string_view plain)
{
    attributes.set("w:tooltip", escaped_attribute_value(plain));
}

}
