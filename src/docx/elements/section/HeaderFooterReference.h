#pragma once

#include "docx/core/TypedRecord.h"

#include <string_view>

namespace quarvel::docx {

// What a header or footer reference holds: which pages it serves (w:type) and the relationship
// id of its part (r:id).
template<typename Record>
struct HeaderFooterReference : TypedLeaf<Record> {
    Typed<ST_HdrFtr> type;
    Typed<Text> id;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:type", self.type);
        visit("r:id", self.id);
    }

    // `relationship_id` in escaped form.
    static Record make(ST_HdrFtr pages, std::string_view relationship_id)
    {
        Record record;
        record.type.set(pages);
        record.id.set(relationship_id);
        return record;
    }

    // The pages served: default when w:type is absent or another word.
    ST_HdrFtr pages() const { return type.value_or(ST_HdrFtr::Default); }
    std::string_view relationship_id() const { return id.text(); }
};

// w:headerReference and w:footerReference.
struct HeaderReference final : HeaderFooterReference<HeaderReference> { };
struct FooterReference final : HeaderFooterReference<FooterReference> { };

}
