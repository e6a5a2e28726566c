#pragma once

#include "docx/elements/styles/KeptValue.h"
#include "docx/elements/styles/TypedRecord.h"

#include <string>
#include <string_view>

namespace quarvel::docx {

// What a header or footer reference holds: which pages it serves (w:type) and the relationship
// id of its part (r:id).
template<typename Record>
struct HeaderFooterReference : TypedLeaf<Record> {
    KeptValue<ST_HdrFtr> type;
    KeptValue<std::string> id;

    // The typed attributes, in the order they are written.
    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:type", self.type);
        visit("r:id", self.id);
    }

    static Record make(ST_HdrFtr pages, std::string relationship_id)
    {
        Record record;
        set_kept(record.type, pages);
        set_kept(record.id, std::move(relationship_id));
        return record;
    }

    // The pages served: default when w:type is absent or another word.
    ST_HdrFtr pages() const { return type.value_or(ST_HdrFtr::Default); }
    std::string_view relationship_id() const { return id.raw ? std::string_view(*id.raw) : std::string_view(); }
};

// w:headerReference and w:footerReference.
struct HeaderReference final : HeaderFooterReference<HeaderReference> { };
struct FooterReference final : HeaderFooterReference<FooterReference> { };

}
