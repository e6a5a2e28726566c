#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>

namespace quarvel::translations {

class TranslationTable;

// Holds a translation table that is built on first use, exactly once: the
// first caller runs the builder, callers arriving meanwhile wait for it, and
// from then on every call reads the same table without a lock.
class TranslationTableCell {
public:
    using Builder = std::unique_ptr<TranslationTable> (*)();

    explicit TranslationTableCell(Builder builder);
    ~TranslationTableCell();

    TranslationTableCell(TranslationTableCell const&) = delete;
    TranslationTableCell& operator=(TranslationTableCell const&) = delete;

    TranslationTable const& get();

    bool is_built() const { return m_built.load(std::memory_order_acquire); }
    std::size_t build_count() const { return m_build_count.load(std::memory_order_acquire); }

private:
    Builder m_builder;
    std::once_flag m_once;
    std::unique_ptr<TranslationTable> m_table;
    std::atomic<bool> m_built { false };
    std::atomic<std::size_t> m_build_count { 0 };
};

// The process-wide table (built by build_translation_table), kept until the process ends.
TranslationTableCell& translation_table_cell();

}
