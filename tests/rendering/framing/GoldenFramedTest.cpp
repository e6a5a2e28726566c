#include "rendering/framing/FramedDump.h"
#include "rendering/framing/FramingFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// The framed stage of a corpus document, compared with tests/rendering/golden/framed/<name>.txt
// so that a change to framing shows its effect. QUARVEL_UPDATE_GOLDEN=1 writes the files anew.
void check_golden(std::string const& relative_path)
{
    LayoutContext context = builtin_font_context();
    auto stages = frame_document(open_corpus_document(relative_path), context);
    std::string dump = FramedDump::dump(stages.framed);
    std::string name = std::filesystem::path(relative_path).stem().string();
    auto path = std::filesystem::path(QUARVEL_SOURCE_DIR) / "tests" / "rendering" / "golden" / "framed" / (name + ".txt");
    if (std::getenv("QUARVEL_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << dump;
        return;
    }
    std::string expected = quarvel::test::read_file(path);
    ASSERT_FALSE(expected.empty()) << "missing " << path;
    EXPECT_EQ(dump, expected) << relative_path;
}

}

TEST(GoldenFramed, ComplexNumberedLists) { check_golden("poi/ComplexNumberedLists.docx"); }
TEST(GoldenFramed, NumberingWithOverrides) { check_golden("poi/NumberingWOverrides.docx"); }
TEST(GoldenFramed, ContinuingLists) { check_golden("pandoc/lists_continuing.docx"); }
TEST(GoldenFramed, SectionProperties) { check_golden("python-docx/features_steps_test_files_sct-section-props.docx"); }
TEST(GoldenFramed, HeadersAndFooters) { check_golden("python-docx/features_steps_test_files_hdr-header-footer.docx"); }
TEST(GoldenFramed, Footnotes) { check_golden("mammoth/footnotes.docx"); }
TEST(GoldenFramed, Comments) { check_golden("poi/comment.docx"); }
TEST(GoldenFramed, Insertions) { check_golden("poi/delins.docx"); }
TEST(GoldenFramed, NestedSmartTags) { check_golden("pandoc/nested_smart_tags.docx"); }
TEST(GoldenFramed, SpecialPunctuation) { check_golden("pandoc/special_punctuation.docx"); }
