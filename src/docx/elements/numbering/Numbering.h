#pragma once

#include "docx/core/TypedRecord.h"

#include <cstdint>

namespace quarvel::docx {

// w:numbering, the root of the numbering part: picture bullets, abstract definitions and
// numbering instances, every child kept in source order.
struct Numbering final : TypedContainer<Numbering> {

    // The first definition or instance with an id, or null.
    AbstractNum const* find_abstract_num(uint64_t id) const;
    Num const* find_num(uint64_t id) const;
    // Adds a definition after the last one, or an instance after the last one.
    AbstractNum& add_abstract_num(AbstractNum);
    Num& add_num(Num);

    template<typename Callback>
    void for_each_abstract_num(Callback&& callback) const
    {
        for (auto const& child : children) {
            if (auto const* definition = child.as<AbstractNum>())
                callback(*definition);
        }
    }
    template<typename Callback>
    void for_each_num(Callback&& callback) const
    {
        for (auto const& child : children) {
            if (auto const* instance = child.as<Num>())
                callback(*instance);
        }
    }
};

}
