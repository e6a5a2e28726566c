#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/Element.h"
#include "docx/core/ElementList.h"
#include "docx/core/Kind.h"
#include "docx/core/TextSink.h"

#include <string_view>

namespace quarvel::docx {

// "<name"
inline void write_start(TextSink& sink, std::string_view name)
{
    sink.append('<');
    sink.append(name);
}

// ` name="value"`, the stored value as held, a double quote written as &quot;.
void write_attribute(TextSink&, std::string_view name, std::string_view stored_value);
void write_attributes(TextSink&, Attributes const&);

// " />", closing an element that holds nothing.
inline void write_empty_close(TextSink& sink)
{
    sink.append(std::string_view(" />"));
}

// "</name>"
inline void write_end(TextSink& sink, std::string_view name)
{
    sink.append(std::string_view("</"));
    sink.append(name);
    sink.append('>');
}

// Every element of a child list, in order; stops at the first failure.
stdx::ErrorOr<void> write_children(TextSink&, ElementList const& children);

// After a start tag and its attributes: " />" when there are no children, else ">", the
// children and "</name>".
stdx::ErrorOr<void> write_children_and_end(TextSink&, std::string_view name, ElementList const& children);


// Plain text escaped (& < > " ' replaced; characters illegal in XML dropped).
void write_escaped_text(TextSink&, std::string_view plain);

// Kinds that always write their end tag, also when they hold nothing.
bool kind_always_has_end_tag(Kind);

}
