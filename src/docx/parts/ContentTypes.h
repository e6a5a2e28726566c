#pragma once

#include "docx/core/Attribute.h"
#include "docx/core/KeptAttributes.h"
#include "docx/core/Element.h"
#include "docx/core/ElementList.h"
#include "docx/core/StartTag.h"

#include <string>
#include <string_view>
#include <vector>

namespace quarvel::docx {

class ElementReader;
class TextSink;

// A content type by file extension.
struct Default {
    std::string extension;
    std::string content_type;
    // Attributes the record does not model, kept as read.
    KeptAttributes attributes;

    static Default read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> write(TextSink&) const;
};

// A content type for one part.
struct Override {
    std::string part_name;
    std::string content_type;
    KeptAttributes attributes;

    // Texts are stored escaped.
    static Override make(std::string_view part_name, std::string_view content_type);

    static Override read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> write(TextSink&) const;
};

// The root of "[Content_Types].xml": Default and Override entries in document order.
struct Types {
    ElementList children;
    KeptAttributes attributes;

    // The content types of a new package.
    static Types new_default();

    // Appends unless an entry for the same extension (part name) is present.
    void add_default(Default);
    void add_override(Override);

    Default const* find_default(std::string_view extension) const;
    Override const* find_override(std::string_view part_name) const;

    static Types read_attributes(StartTag const&, ElementReader&);
    void read(StartTag const&, ElementReader&);
    stdx::ErrorOr<void> write(TextSink&) const;
};

}
