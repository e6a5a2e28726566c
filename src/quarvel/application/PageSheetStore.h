#pragma once

#include "quarvel/annotator/PageSheets.h"
#include "quarvel/application/TextureBudget.h"
#include "rendering/MonotonicTime.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

namespace quarvel::app {

class FrameHost;

// The painted pages of the documents shown, as textures of the frame's host. Past the byte
// budget (its own, or one shared with other page textures) the sheets shown least recently
// go, never those of the frame being drawn; a sheet of a layout that changed is no longer
// asked for and goes in turn, at the latest `texture_kept_unshown` after it was last shown.
class PageSheetStore final : public annotator::PageSheets {
public:
    static constexpr size_t default_budget = size_t(96) << 20;

    explicit PageSheetStore(size_t budget = default_budget)
        : m_budget(std::make_shared<TextureBudget>(TextureBudget { budget }))
    {
    }
    explicit PageSheetStore(std::shared_ptr<TextureBudget> budget)
        : m_budget(std::move(budget))
    {
    }
    ~PageSheetStore() override = default;
    PageSheetStore(PageSheetStore const&) = delete;
    PageSheetStore& operator=(PageSheetStore const&) = delete;

    // Sheets are made by `host` in the frames from now on; this frame is drawn at `now`.
    void begin_frame(FrameHost& host, rendering::MonotonicTime now);
    // Frees the sheets not shown since `texture_kept_unshown` before `now`.
    void release_unshown(FrameHost&, rendering::MonotonicTime now);
    // When the next sheet not shown is due to go; nothing without sheets.
    std::optional<rendering::MonotonicTime> next_release() const;
    std::optional<annotator::TextureHandle> find(annotator::PageSheetKey const&) override;
    std::optional<annotator::TextureHandle> paint(annotator::PageSheetKey const&, uint32_t width, uint32_t height, ImDrawList const& list) override;
    // Frees the sheets of documents not in `open` (their addresses).
    template<typename Contains>
    void retain(FrameHost& host, Contains const& open)
    {
        for (auto entry = m_entries.begin(); entry != m_entries.end();) {
            if (open(entry->first.document)) {
                ++entry;
                continue;
            }
            entry = free(host, entry);
        }
    }
    void clear(FrameHost&);

    size_t size() const { return m_entries.size(); }
    size_t bytes() const { return m_bytes; }
    // Sheets painted since the store was made.
    uint64_t painted() const { return m_painted; }

private:
    struct Entry {
        void* texture { nullptr };
        size_t bytes { 0 };
        uint64_t shown { 0 };
        rendering::MonotonicTime shown_at {};
    };
    using Entries = std::map<annotator::PageSheetKey, Entry>;
    Entries::iterator free(FrameHost&, Entries::iterator);

    std::shared_ptr<TextureBudget> m_budget;
    size_t m_bytes { 0 };
    uint64_t m_frame { 0 };
    rendering::MonotonicTime m_now {};
    uint64_t m_painted { 0 };
    FrameHost* m_host { nullptr };
    Entries m_entries;
};

}
