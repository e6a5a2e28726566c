#pragma once

#include "docx/core/ElementWriter.h"
#include "docx/core/KeptAttributes.h"

#include <string_view>

namespace quarvel::docx {

// "<name" and the attributes, then " />" for an element without children, else ">", the
// children through `write_children` and the end tag.
template<typename WriteChildren>
stdx::ErrorOr<void> write_with_children(TextSink& sink, std::string_view name, KeptAttributes const& attributes, bool has_children,
    WriteChildren&& write_children)
{
    write_start(sink, name);
    attributes.write(sink);
    if (!has_children) {
        write_empty_close(sink);
        return sink.status();
    }
    sink.append('>');
    TRY(write_children());
    write_end(sink, name);
    return sink.status();
}

}
