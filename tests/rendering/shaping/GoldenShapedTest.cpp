/*
 * Frames and shapes one corpus document per test, then places its sections as galley pages. Both
 * results are dumped into a single text, which is compared with a stored golden file, and every
 * test goes through the same helper.
 */
#include "rendering/LayoutDump.h"
#include "rendering/RenderingFixtures.h"
#include "rendering/framing/FramingFixture.h"
#include "rendering/shaping/ShapingFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// The shaped stage of a corpus document and its sections placed as galleys and rendered,
// compared with tests/rendering/golden/shaped/<name>.txt so that a change to shaping or
// typesetting shows its effect.
void check_shaped_golden(std::string const& relative_path)
{
    LayoutContext context = builtin_font_context();
    auto stages = frame_document(open_corpus_document(relative_path), context);
    auto slot = context_slot(context);
    ASSERT_TRUE(slot);
    auto sections = shape_sections(stages.framed.sections, *slot);
    // Each stage has its own heading, so a difference shows whether shaping changed or only the
    // placing after it.
    std::string dump = "== shaped\n" + LayoutDump::dump(sections);
    auto pages = galley_pages(sections, stages.framed.sections);
    dump += "== placed\n" + LayoutDump::dump(pages);

    // Only the stem names the golden: "mammoth/tables.docx" becomes "shaped/tables". Documents
    // added here need distinct stems even when their directories differ.
    expect_golden("shaped/" + std::filesystem::path(relative_path).stem().string(), dump);
}

}

TEST(GoldenShaped, Tables) { check_shaped_golden("mammoth/tables.docx"); }
TEST(GoldenShaped, TableCellAlignment) { check_shaped_golden("poi/TestTableCellAlign.docx"); }
TEST(GoldenShaped, TableColumns) { check_shaped_golden("poi/TestTableColumns.docx"); }
TEST(GoldenShaped, TableOfVariableWidth) { check_shaped_golden("pandoc/table_variable_width.docx"); }
TEST(GoldenShaped, Footnotes) { check_shaped_golden("mammoth/footnotes.docx"); }
TEST(GoldenShaped, Comments) { check_shaped_golden("poi/comment.docx"); }
TEST(GoldenShaped, Tabs) { check_shaped_golden("poi/WithTabs.docx"); }
