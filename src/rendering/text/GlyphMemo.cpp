/*
 * Makes a thread's memo slots and refills one on a miss, overwriting the entry that held it.
 * Lookups read a plain thread-local pointer, while a separate owner frees the slots.
 */
#include "rendering/text/GlyphMemo.h"

#include "rendering/text/SizedFamily.h"

#include <memory>

namespace quarvel::rendering {

constinit thread_local GlyphMemo::Slot* GlyphMemo::t_slots = nullptr;

GlyphMemo::Slot* GlyphMemo::make_slots()
{
    struct Owner {
        std::unique_ptr<Slot[]> slots;
        // Runs before the slots are freed, so the pointer never dangles.
        ~Owner() { t_slots = nullptr; }
    };
    static thread_local Owner owner;
    owner.slots = std::make_unique<Slot[]>(size);
    t_slots = owner.slots.get();
    return t_slots;
}

MemoGlyph const& GlyphMemo::fill(Slot& slot, SizedFamily& family, GlyphKey key)
{
    auto found = family.glyph(key);
    slot.family_id = family.id();
    slot.key = key.packed();
    slot.glyph.face = found.face;
    slot.glyph.entry = found.entry;
    slot.glyph.face_ascent = found.face ? found.face->ascent_in_points() : 0.0f;
    slot.glyph.face_height = found.face ? found.face->height_in_points() : 0.0f;
    return slot.glyph;
}

}
