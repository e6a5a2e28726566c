#pragma once

#include "docx/elements/styles/KeptValue.h"
#include "docx/elements/styles/TypedRecord.h"

#include <optional>
#include <string_view>

namespace quarvel::docx {

// A leaf whose one modelled value is its w:val; every other attribute is kept and what the
// element holds is passed over.
template<typename Record, typename Value>
struct ValLeaf : TypedLeaf<Record> {
    KeptValue<Value> val;

    template<typename Self, typename Visit>
    static void fields(Self& self, Visit&& visit)
    {
        visit("w:val", self.val);
    }

    static Record with_val(Value value)
    {
        Record record;
        set_kept(record.val, std::move(value));
        return record;
    }
};

// The w:val text of a leaf (empty when it has none); nothing without a leaf.
template<typename Leaf>
std::optional<std::string_view> val_text(Leaf const* leaf)
{
    if (!leaf)
        return std::nullopt;
    return leaf->val.raw ? std::string_view(*leaf->val.raw) : std::string_view();
}

// The record of a one-value leaf kind.
#define QUARVEL_VAL_LEAF(Record, Value) \
    struct Record final : ValLeaf<Record, Value> { };

}
