#pragma once

#include "rendering/text/GlyphEntry.h"
#include "rendering/text/GlyphKey.h"

#include <cstddef>
#include <cstdint>

namespace quarvel::rendering {

class SizedFace;
class SizedFamily;

// A family's glyph with the metrics of the face that supplied it.
struct MemoGlyph {
    SizedFace* face { nullptr };
    GlyphEntry entry;
    float face_ascent { 0 };
    float face_height { 0 };
};

// The family's glyph lookup behind a small per-thread memo, so that the characters of running
// text cost no lock. Entries are keyed by the family's unique id and the glyph key. The result
// stays valid until the next call. A thread's slots are made at its first lookup: every thread of
// the process (the GL driver's too) would otherwise carry them in its static TLS.
class GlyphMemo {
public:
    static MemoGlyph const& glyph(SizedFamily& family, uint64_t family_id, GlyphKey key)
    {
        uint64_t packed = key.packed();
        Slot* slots = t_slots;
        if (!slots) [[unlikely]]
            slots = make_slots();
        Slot& slot = slots[slot_index(family_id, packed)];
        if (slot.family_id == family_id && slot.key == packed) [[likely]]
            return slot.glyph;
        return fill(slot, family, key);
    }

private:
    static constexpr size_t size = 1024;

    struct Slot {
        uint64_t family_id { 0 };
        uint64_t key { 0 };
        MemoGlyph glyph;
    };

    static size_t slot_index(uint64_t family_id, uint64_t packed)
    {
        uint64_t hash = (packed ^ (family_id * 0x9e3779b97f4a7c15ull)) * 0xff51afd7ed558ccdull;
        return (hash >> 32) & (size - 1);
    }

    static MemoGlyph const& fill(Slot& slot, SizedFamily& family, GlyphKey key);
    static Slot* make_slots();

    // This thread's `size` slots, or null before its first lookup; owned by a thread-local
    // holder in the source file, which frees them as the thread ends.
    static constinit thread_local Slot* t_slots;
};

}
