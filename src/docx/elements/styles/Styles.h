#pragma once

#include "docx/core/TypedRecord.h"

#include <string_view>

namespace quarvel::docx {

// w:styles, the root of the styles part: the document defaults, the latent styles and the
// style definitions, every child kept in source order.
struct Styles final : TypedContainer<Styles> {

    DocDefaults const* doc_defaults() const { return last<DocDefaults>(); }
    DocDefaults* doc_defaults() { return last<DocDefaults>(); }
    // The document defaults, made first when there are none.
    DocDefaults& ensure_doc_defaults();

    // The first w:style with a w:styleId (compared byte for byte), or null.
    Style const* find_style(std::string_view id) const;
    // Appends a style definition after the others.
    Style& add_style(Style);

    template<typename Callback>
    void for_each_style(Callback&& callback) const
    {
        for (auto const& child : children) {
            if (auto const* style = child.as<Style>())
                callback(*style);
        }
    }
};

}
