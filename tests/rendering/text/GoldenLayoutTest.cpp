#include "rendering/RenderingFixtures.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quarvel::rendering;
using namespace quarvel::rendering::test;

namespace {

// Rows of fixed texts and fonts, compared with tests/rendering/golden/<name>.txt.
void check_golden(std::string const& name, LaidOutText const& laid_out)
{
    expect_golden(name, dump_layout(laid_out));
}

constexpr float points = 1.25f; // layout units per point at zoom 1

}

TEST(GoldenLayout, JustifiedSerifParagraph)
{
    auto set = test_font_set();
    auto job = single_section_job(
        "The Licensee shall indemnify and hold harmless the Licensor, its officers and agents, from any "
        "third-party claim arising under Section 12.3(b); provided that such notice is given within "
        "thirty (30) days. AVAST Wavy Tokyo.",
        format("serif", 12 * points), 4 * 72 * points);
    check_golden("justified_serif", layout_text(*set, job, {}, Justification::Both));
}

TEST(GoldenLayout, SansWithTabsAndSections)
{
    auto set = test_font_set();
    auto job = std::make_shared<TextLayoutJob>();
    job->text = "Article\t1.\tDefinitions\nTerm:\tMeaning given in the Schedule";
    RunFormat bold = format("sans", 11 * points);
    bold.bold = true;
    RunFormat plain = format("sans", 11 * points);
    RunFormat raised = format("sans", 11 * points);
    raised.vertical_align = 1;
    job->sections = { TextSection { bold, 0, 11, 18 }, TextSection { plain, 11, 28, 0 }, TextSection { raised, 28, 33, 0 }, TextSection { plain, 33, static_cast<uint32_t>(job->text.size()), 0 } };
    job->wrap_width = 3 * 72 * points;
    std::vector<TabStop> stops { { 36 * points }, { 72 * points } };
    check_golden("sans_tabs", layout_text(*set, job, stops, Justification::Left));
}

TEST(GoldenLayout, MonoWithMarksCentred)
{
    auto set = test_font_set();
    auto job = single_section_job("if (a < b)\n\treturn a;\u00A0// smaller\n\n}", format("mono", 10 * points), std::numeric_limits<float>::infinity());
    job->formatting_marks = 1;
    std::vector<TabStop> stops { { 40 } };
    check_golden("mono_marks", layout_text(*set, job, stops, Justification::Center));
}

TEST(GoldenLayout, NotoWithFallbackAndBreaks)
{
    auto set = test_font_set();
    auto job = single_section_job("Fallback ✓ ★ 漢字かな。 self-executing-agreement and so on", format("noto", 12 * points), 120);
    check_golden("noto_fallback", layout_text(*set, job, {}, Justification::Right));
}
