/*
 * Builds a translation table once under call_once and hands out references to it, with one cell
 * for the whole process.
 */
#include "translations/TranslationTableCell.h"

#include "translations/TranslationTable.h"

namespace quarvel::translations {

TranslationTableCell::TranslationTableCell(Builder builder)
    : m_builder(builder)
{
}

TranslationTableCell::~TranslationTableCell() = default;

TranslationTable const& TranslationTableCell::get()
{
    // When the builder throws, the flag stays unset and the next caller tries again; m_build_count
    // counts that attempt too.
    std::call_once(m_once, [this] {
        m_build_count.fetch_add(1, std::memory_order_acq_rel);
        m_table = m_builder();
        // Stored after m_table is set, so a thread that sees is_built() true also sees the
        // finished table.
        m_built.store(true, std::memory_order_release);
    });
    return *m_table;
}

TranslationTableCell& translation_table_cell()
{
    // Never destroyed: the table outlives every thread that may still look up texts.
    static auto* cell = new TranslationTableCell(&build_translation_table);
    return *cell;
}

}
