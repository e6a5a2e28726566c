#pragma once

#include "rendering/fonts/FontSet.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace quarvel::rendering {

struct LaidOutText;

// A laid-out text kept for reuse and the generation in which it was last used. The inputs
// beyond its job are kept so that a hit is checked against every input, not only the key.
struct TextCacheEntry {
    std::shared_ptr<LaidOutText const> text;
    uint32_t generation { 0 };
    std::vector<float> tab_stops;
    uint8_t justification { 0 };
};

// How the text cache keys its entries: by a hash of the inputs, or (to test that a hit is
// always checked) by one key for every input.
enum class TextCacheKeying : uint8_t {
    Hash,
    SameKeyForAll,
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
    TextCacheKeying keying { TextCacheKeying::Hash };
};

}
