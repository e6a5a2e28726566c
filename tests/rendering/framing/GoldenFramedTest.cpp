/*
 * Takes documents from the corpus through styling, numbering and framing and compares a text dump
 * of the framed stage with a stored one. Changes in how list labels, sections, headers, notes,
 * comments or tracked changes are framed then show as a difference in text.
 */
#include "rendering/RenderingFixtures.h"
#include "rendering/framing/FramedDump.h"
#include "rendering/framing/FramingFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// The framed stage of a corpus document, compared with tests/rendering/golden/framed/<name>.txt.
void check_framed_golden(std::string const& relative_path)
{
    LayoutContext context = builtin_font_context();
    auto stages = frame_document(open_corpus_document(relative_path), context);
    // The name is the file's stem without folder or extension: "poi/comment.docx" is compared as
    // "framed/comment". Two documents with one stem in different folders would therefore share one
    // golden.
    expect_golden("framed/" + std::filesystem::path(relative_path).stem().string(), FramedDump::dump(stages.framed));
}

}

TEST(GoldenFramed, ComplexNumberedLists) { check_framed_golden("poi/ComplexNumberedLists.docx"); }
TEST(GoldenFramed, NumberingWithOverrides) { check_framed_golden("poi/NumberingWOverrides.docx"); }
TEST(GoldenFramed, ContinuingLists) { check_framed_golden("pandoc/lists_continuing.docx"); }
TEST(GoldenFramed, SectionProperties) { check_framed_golden("python-docx/features_steps_test_files_sct-section-props.docx"); }
TEST(GoldenFramed, HeadersAndFooters) { check_framed_golden("python-docx/features_steps_test_files_hdr-header-footer.docx"); }
TEST(GoldenFramed, Footnotes) { check_framed_golden("mammoth/footnotes.docx"); }
TEST(GoldenFramed, Comments) { check_framed_golden("poi/comment.docx"); }
TEST(GoldenFramed, Insertions) { check_framed_golden("poi/delins.docx"); }
TEST(GoldenFramed, NestedSmartTags) { check_framed_golden("pandoc/nested_smart_tags.docx"); }
TEST(GoldenFramed, SpecialPunctuation) { check_framed_golden("pandoc/special_punctuation.docx"); }
