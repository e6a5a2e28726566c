#include "CompactXml.h"
#include "document/Redline.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <iostream>
using namespace quarvel;
TEST(DebugTmp, Dump)
{
    char const* a = std::getenv("RL_A");
    char const* b = std::getenv("RL_B");
    if (!a || !b) GTEST_SKIP();
    auto r = document::redline_texts(a, b);
    for (auto const& e : r.docx.document.body.children) std::cout << quarvel::test::compact_xml_of(e) << "\n";
}
#include "comparison/ContentCuts.h"
#include "comparison/RedlineMarks.h"
#include "docx/core/PartReader.h"
#include "docx/elements/paragraph/P.h"
TEST(DebugTmp, Cut)
{
    auto element = docx::parse_fixed_element("<w:p xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:r><w:t xml:space=\"preserve\">a c</w:t></w:r></w:p>");
    std::cout << quarvel::test::compact_xml_of(element) << "\n";
    comparison::ComparedText text;
    auto& children = element.as<docx::P>()->children;
    std::vector<uint64_t> cuts { 2 };
    auto lists = comparison::cut_list(std::move(children), cuts, text);
    for (auto& l : lists) for (auto& e : l) std::cout << "piece " << quarvel::test::compact_xml_of(e) << "\n";
    auto element2 = docx::parse_fixed_element("<w:p xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:r><w:t xml:space=\"preserve\">a c</w:t></w:r></w:p>");
    std::vector<comparison::CharacterRange> ranges { { 2, 3 } };
    comparison::patch_ranges(element2.as<docx::P>()->children, ranges, comparison::inserted_marks(), text);
    std::cout << quarvel::test::compact_xml_of(element2) << "\n";
}
#include "comparison/RedlineReading.h"
#include "support/TestSupport.h"
#include "cursor/Cursor.h"
TEST(DebugTmp, Stats)
{
    char const* a = std::getenv("RL_FA");
    char const* b = std::getenv("RL_FB");
    if (!a || !b) GTEST_SKIP();
    auto original = docx::Docx::open(quarvel::test::read_file(a)).release_value();
    auto modified = docx::Docx::open(quarvel::test::read_file(b)).release_value();
    auto redline = document::build_redline(document::OpenDocument::from_docx("/x.docx", modified.clone()), original);
    auto read = quarvel::test::read_story(redline.docx.document.body.children);
    size_t ins = 0, del = 0, pins = 0, pdel = 0;
    for (auto& p : read) { for (auto m : p.marks) { ins += m == quarvel::test::RedlineMark::Inserted; del += m == quarvel::test::RedlineMark::Deleted; } pins += p.mark == quarvel::test::RedlineMark::Inserted; pdel += p.mark == quarvel::test::RedlineMark::Deleted; }
    std::cout << "paragraphs " << read.size() << " inserted " << ins << " deleted " << del << " marks ins " << pins << " del " << pdel << "\n";
    if (std::getenv("RL_DUMP")) for (auto const& e : redline.docx.document.body.children) std::cout << quarvel::test::compact_xml_of(e) << "\n";
}
