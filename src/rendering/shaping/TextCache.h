#pragma once

#include "rendering/fonts/FontSetSlot.h"
#include "rendering/framing/FramedBlock.h"
#include "rendering/text/LaidOutText.h"
#include "rendering/text/ParagraphBuilder.h"
#include "rendering/text/RowPlacement.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quarvel::rendering {

// Every input of one text layout, viewed where it lies.
struct TextLayoutInputs {
    std::string_view text;
    std::span<TextSection const> sections;
    float wrap_width { 0 };
    uint8_t formatting_marks { 0 };
    std::span<TabStop const> tab_stops;
    Justification justification { Justification::Left };
    // The job's `pen_start`.
    float pen_start { 0 };
    // The shared list `tab_stops` views, when it is one: what is kept holds it rather than a
    // copy.
    TabStops const* shared_tab_stops { nullptr };
    // The same for the sections: a job kept holds the framed segment's list.
    TextSections const* shared_sections { nullptr };

    // The stops as a list to keep: the shared one, else a copy.
    TabStops kept_tab_stops() const;
    // Whether `shared_tab_stops` is the list `tab_stops` views.
    bool shares_tab_stops() const;
    // The sections as a list to keep: the shared one, else a copy.
    TextSections kept_sections() const;
};

// How a laid-out text is cut into lines: the paragraph's line rule, its spacing when one
// applies, the pixel grid the rows are snapped to and the pitch of the line grid the lines
// take (0 for none).
struct LineCut {
    LineRule rule { LineRule::None };
    std::optional<float> spacing;
    float pixels_per_point { 1 };
    float grid_pitch { 0 };
};

// The laid-out texts of a font set slot, shared by every paragraph, page and document whose
// inputs are equal, within a frame and into the next one.
class TextCache {
public:
    // A 64-bit hash over every input; floats by their bit patterns with -0 read as +0 and every
    // NaN as one NaN.
    static uint64_t key(TextLayoutInputs const&);

    // The text of the inputs laid out and cut into one text per row (a long text a piece at a
    // time, each piece kept on its own, `TextPieces`): the cached rows when
    // equal inputs were laid out and cut the same way; else laid out and cut outside the
    // slot's mutex (the font set is safe to share between threads) and kept for the next
    // request. The slot's font set must not be replaced meanwhile: sets are replaced only
    // between frames, on the thread that shapes.
    // With `shed`, the rows of a long text come back without their glyphs where the slot sheds
    // them (as lines keep them), and its pieces are kept without glyphs in the slot's
    // `shed_pieces` for the next time (an edit lays out the pieces it changes).
    static std::shared_ptr<CutRowTexts const> row_texts(FontSetSlot&, TextLayoutInputs const&, LineCut const&, bool shed = false);
    // The same with a wrap width for each row in turn (the last for the rows after), kept
    // nowhere: text beside drawings is laid out where it is placed.
    static std::shared_ptr<CutRowTexts const> wrapped_row_texts(FontSetSlot&, TextLayoutInputs const&, std::span<float const> row_widths, LineCut const&);

    // A row text moved down within its row by `gap`, which it leaves free above its text.
    static std::shared_ptr<LaidOutText const> lowered(std::shared_ptr<LaidOutText const> const&, float gap);
    // The same row text without its glyphs, leaders and tables, keeping what pages are
    // stacked and counted by; a text without a source stays as it is. The first shed from a
    // source made with room stands in the source's block (`RowSourceBlock`).
    static std::shared_ptr<LaidOutText const> shed_glyphs(std::shared_ptr<LaidOutText const> const&);
    // A row text with its glyphs: the text itself unless they were shed; else its source laid
    // out and cut again (through its slot's cache) and the row taken and lowered as before.
    // What is laid out again belongs to the caller; the shed text stays as it is. Safe on any
    // thread while the slot's font set stays (sets are replaced only between frames).
    static std::shared_ptr<LaidOutText const> row_glyphs(std::shared_ptr<LaidOutText const> const&);
    // The characters of a shed row text's glyphs, kinds and sections with them, in order, read
    // from its job's text without laying it out (what `row_glyphs` would give, without the
    // places); none for a text that keeps its glyphs or whose slot is gone (`row_glyphs` gives
    // it none either). Valid until the next call on the thread.
    static std::span<TextCharacter const> shed_row_characters(LaidOutText const&);
    // The rows a source was cut into with their glyphs: the slot's cached ones when it holds
    // them, else laid out again and added to the cache (within a walk, kept for the next call
    // on the same thread only); none without the slot.
    static std::shared_ptr<CutRowTexts const> source_rows(std::shared_ptr<RowSource const> const&);

    // While one lives on a thread, rows laid out again there are not added to the cache, so
    // that a walk over every page leaves it to the texts being edited and shown.
    class Walk {
    public:
        Walk();
        ~Walk();
        Walk(Walk const&) = delete;
        Walk& operator=(Walk const&) = delete;

    private:
        bool m_outer;
    };

    // What an entry holds: its inputs and rows, the glyph tables of its text once.
    static size_t bytes_of(TextCacheEntry const&);
    // Under the slot's mutex: when the entries hold more than the slot's budget, the least
    // recently used go (oldest generation first) until they hold three quarters of it.
    static void keep_within_budget(FontSetSlot&);

    // While one lives on a thread, the texts that thread lays out neither come from the cache
    // nor go into it (what a reader shapes again once, on many threads at a time).
    class Uncached {
    public:
        Uncached();
        ~Uncached();
        Uncached(Uncached const&) = delete;
        Uncached& operator=(Uncached const&) = delete;

    private:
        bool m_previous;
    };

    // The texts being laid out by the threads that shape one list of blocks together: a
    // thread that asks for a text another of them is laying out waits for that one's rows
    // instead of laying the text out again. The threads read the cache under the slot's
    // mutex shared and hold back what they would write; `apply` writes it all under the mutex
    // once they are done.
    class Sharing {
    public:
        // For `threads` threads, with the keys of the texts that are known before they start
        // (in the slot's keying): only a text whose key stands among them more than once is
        // claimed (what claiming costs is spared for the others).
        Sharing(FontSetSlot const&, size_t threads, std::span<uint64_t const> known);
        ~Sharing();
        Sharing(Sharing const&) = delete;
        Sharing& operator=(Sharing const&) = delete;

        // While one lives on a thread, that thread's requests go through the sharing, as the
        // thread numbered `thread` (below the count it was made for).
        class Joined {
        public:
            Joined(Sharing&, size_t thread);
            ~Joined();
            Joined(Joined const&) = delete;
            Joined& operator=(Joined const&) = delete;

        private:
            Sharing* m_previous;
            size_t m_previous_thread;
        };

        // Under the slot's mutex: what every thread held back, as when the texts were asked
        // for one after another.
        void apply(FontSetSlot&);

        struct Pending;

    private:
        friend class TextCache;
        // The texts claimed, in a few parts with a mutex each, so that threads claiming
        // different texts seldom wait on each other.
        struct Claims {
            std::mutex mutex;
            std::unordered_map<uint64_t, Pending> pending;
        };
        // What one thread would have written to the cache.
        struct Writes {
            struct Made {
                uint64_t key;
                TextCacheEntry entry;
            };
            // The same text laid out again, cut another way.
            struct Recut {
                uint64_t key;
                std::shared_ptr<TextLayoutJob const> job;
                std::shared_ptr<CutRowTexts const> cut;
            };
            std::vector<uint64_t> used;
            std::vector<Made> made;
            std::vector<Recut> recut;
            // What the rows of `made` from `first_held` on hold; the older ones let theirs go.
            size_t made_bytes { 0 };
            size_t first_held { 0 };
        };
        // What one thread's made rows may hold until the sharing ends: its part of the cache's
        // budget, which is all the cache would keep of them.
        size_t m_share { 0 };
        static constexpr size_t claim_parts = 32;
        std::unordered_set<uint64_t> m_repeated;
        std::array<Claims, claim_parts> m_claims;
        std::vector<Writes> m_writes;
    };

private:
    // The rows of one text within the bound of a piece, through the cache.
    static std::shared_ptr<CutRowTexts const> piece_row_texts(FontSetSlot&, TextLayoutInputs const&, LineCut const&);
    static std::shared_ptr<CutRowTexts const> shared_row_texts(FontSetSlot&, TextLayoutInputs const&, LineCut const&, uint64_t key, Sharing&);
};

}
