#pragma once

#include "rendering/fonts/FontSet.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace quarvel::rendering {

struct LaidOutText;

// A laid-out text kept for reuse and the generation in which it was last used.
struct TextCacheEntry {
    std::shared_ptr<LaidOutText const> text;
    uint32_t generation { 0 };
};

// The font set of one density with the laid-out texts made with it, behind one mutex.
struct FontSetSlot {
    explicit FontSetSlot(std::unique_ptr<FontSet> set)
        : font_set(std::move(set))
    {
    }

    std::mutex mutex;
    std::unique_ptr<FontSet> font_set;
    std::unordered_map<uint64_t, TextCacheEntry> text_cache;
    uint32_t generation { 0 };
};

}
