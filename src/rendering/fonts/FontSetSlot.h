#pragma once

#include "rendering/fonts/FontSet.h"
#include "rendering/text/TabStop.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace quarvel::rendering {

struct LaidOutText;
struct TextLayoutJob;

// The rows of a laid-out text cut into one text per row for a line spacing: the rule's code,
// the spacing when one applies, and the pixels per point the rows were snapped to.
struct CutRowTexts {
    std::vector<std::shared_ptr<LaidOutText const>> rows;
    uint8_t rule { 0 };
    std::optional<float> spacing;
    float pixels_per_point { 0 };
    float grid_pitch { 0 };
};

// A text laid out for reuse, kept as the rows it was cut into last, and the generation in
// which it was last used (and when within it). Its job and the other inputs are kept so that
// a hit is checked against every input, not only the key.
struct TextCacheEntry {
    std::shared_ptr<TextLayoutJob const> job;
    TabStops tab_stops;
    uint8_t justification { 0 };
    std::shared_ptr<CutRowTexts const> cut;
    uint32_t generation { 0 };
    uint64_t used { 0 };
    // What the entry holds, counted when its rows are stored.
    size_t bytes { 0 };
};

// What a piece of a long text gave when laid out for lines that shed their glyphs: its rows
// kept, without glyphs, held only while lines hold them (an entry whose rows are gone is
// useless), and where the next piece begins from the piece's start (`TextPieces::Kept`).
struct ShedPieceEntry {
    std::vector<std::weak_ptr<LaidOutText const>> rows;
    bool last { false };
    size_t next_section { 0 };
    size_t next_byte { 0 };
    float next_pen { 0 };
    uint64_t used { 0 };
};

// How the text cache keys its entries: by a hash of the inputs, or (to test that a hit is
// always checked) by one key for every input.
enum class TextCacheKeying : uint8_t {
    Hash,
    SameKeyForAll,
};

// The font set of one density with the laid-out texts made with it, behind one mutex
// (shared by threads that only read). Row texts point back to it to be laid out again.
struct FontSetSlot : std::enable_shared_from_this<FontSetSlot> {
    explicit FontSetSlot(std::unique_ptr<FontSet> set)
        : font_set(std::move(set))
    {
    }

    std::shared_mutex mutex;
    std::unique_ptr<FontSet> font_set;
    std::unordered_map<uint64_t, TextCacheEntry> text_cache;
    uint32_t generation { 0 };
    // The bytes the cache's entries hold, and what they may hold: past it, the entries used
    // least recently go first (`TextCache::keep_within_budget`).
    size_t text_cache_bytes { 0 };
    size_t text_cache_budget { default_text_cache_budget };
    uint64_t text_cache_uses { 0 };

    // What a frame asks of the cache: the texts of the blocks an edit shapes again and of the
    // pages shown (laid out again when their lines shed their glyphs), a few dozen pages' worth.
    // A whole document's rows are held by its lines anyway; a repeated text is shared while one
    // list of blocks is shaped whatever the cache keeps.
    static constexpr size_t default_text_cache_budget = size_t { 4 } << 20;
    // Lines shaped with the slot keep their rows' rectangles and spacing but not their glyphs,
    // which are laid out again when a page showing them is rendered or painted (the walks over
    // every page keep what they found on each, and read again only pages laid out since). Set
    // between frames only.
    bool shed_glyphs { true };
    // The pieces of long texts shaped with shed glyphs, by the text cache's key of their
    // inputs: typing in a long paragraph lays out again the pieces it changed only, whatever
    // the cache above kept of the others. Behind a mutex of its own; `shed_pieces_bytes`
    // counts what the entries hold themselves, within `shed_pieces_budget`.
    std::mutex shed_pieces_mutex;
    std::unordered_map<uint64_t, ShedPieceEntry> shed_pieces;
    size_t shed_pieces_bytes { 0 };
    size_t shed_pieces_budget { default_shed_pieces_budget };
    uint64_t shed_pieces_uses { 0 };
    // A weak pointer a row and the count block it keeps: a paragraph of some 1,400,000 rows
    // (70 MB of text).
    static constexpr size_t default_shed_pieces_budget = size_t { 64 } << 20;
    TextCacheKeying keying { TextCacheKeying::Hash };
};

}
