// Every font table and theme of the corpus reads without diagnostics and is written back by
// the typed writers equal to the original up to canonical form, breaking no schema rule the
// original kept; writing what was written read again gives the same bytes. Elements out of
// the schema's order come back in it.

#include "docx/core/PartReader.h"
#include "docx/elements/theme/Theme.h"
#include "docx/parts/Archive.h"
#include "docx/parts/CanonicalXml.h"
#include "docx/parts/FontTable.h"
#include "support/SchemaChecker.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace quarvel::docx;
namespace support = quarvel::test;

namespace {

// The keys of the schema rules `xml` breaks.
std::set<std::string> violations(std::string_view xml)
{
    std::set<std::string> keys;
    auto const& checker = support::SchemaChecker::shared();
    if (checker.is_error()) {
        ADD_FAILURE() << checker.error().chain();
        return keys;
    }
    auto found = checker->check(xml);
    if (found.is_error()) {
        ADD_FAILURE() << found.error().chain();
        return keys;
    }
    for (auto const& violation : *found)
        keys.insert(violation.key());
    return keys;
}

// Checks every part `entry_name` of the corpus whose root is of `root_kind`; `checked` counts them.
void expect_parts_round_trip(std::string_view entry_name, Kind root_kind, size_t& checked)
{
    for (auto const& path : support::files_with_extension(support::corpus_dir(), ".docx")) {
        auto bytes = std::make_shared<std::string const>(support::read_file(path));
        auto archive = Archive::open(bytes);
        if (archive.is_error() || !archive->contains(entry_name))
            continue;
        auto xml = archive->read(entry_name);
        if (xml.is_error())
            continue;
        auto original = quarvel::docx::test::canonicalize(*xml);
        if (!original)
            continue; // broken on purpose

        ReadContext context;
        auto root = read_part_element(*xml, context);
        std::string where = path.filename().string();
        ASSERT_TRUE(root) << where;
        if (!root->is(root_kind))
            continue;
        ++checked;
        for (auto const& diagnostic : context.diagnostics)
            ADD_FAILURE() << where << ": " << diagnostic.error.chain();

        std::string written = write_element_to_string(*root);
        auto canonical = quarvel::docx::test::canonicalize(written);
        ASSERT_TRUE(canonical) << where << " is not well-formed when written";
        EXPECT_EQ(quarvel::docx::test::first_difference(*original, *canonical), "") << where;
        // Writing breaks no schema rule the original kept.
        auto before = violations(*xml);
        for (auto const& key : violations(written))
            EXPECT_TRUE(before.contains(key)) << where << ": " << key;

        ReadContext again;
        auto reread = read_part_element(written, again);
        ASSERT_TRUE(reread) << where;
        EXPECT_TRUE(again.diagnostics.empty()) << where;
        EXPECT_EQ(write_element_to_string(*reread), written) << where;
    }
}

}

TEST(CorpusParts, FontTablesComeBackThroughTheTypedWriters)
{
    size_t checked = 0;
    expect_parts_round_trip("word/fontTable.xml", Kind::Fonts, checked);
    // Counts of the shared corpus; a folder given in $QUARVEL_CORPUS holds what it holds.
    if (support::corpus_is_shared()) {
        EXPECT_GT(checked, 200u);
    }
}

TEST(CorpusParts, ThemesComeBackThroughTheTypedWriters)
{
    size_t checked = 0;
    expect_parts_round_trip("word/theme/theme1.xml", Kind::ATheme, checked);
    // Counts of the shared corpus; a folder given in $QUARVEL_CORPUS holds what it holds.
    if (support::corpus_is_shared()) {
        EXPECT_GT(checked, 200u);
    }
}

TEST(CorpusParts, ChildrenOutOfOrderComeBackInSchemaOrder)
{
    char const* const cases[] = {
        "<w:fonts xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<w:font w:name=\"X\"><w:embedBold r:id=\"rId2\"/><w:sig w:usb0=\"0\" w:usb1=\"0\" w:usb2=\"0\" w:usb3=\"0\" w:csb0=\"0\" w:csb1=\"0\"/>"
        "<w:embedRegular r:id=\"rId1\"/><w:pitch w:val=\"variable\"/><w:charset w:val=\"00\"/><w:panose1 w:val=\"00000000000000000000\"/></w:font></w:fonts>",
        "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\"><a:objectDefaults/>"
        "<a:themeElements><a:fmtScheme name=\"F\"><a:bgFillStyleLst><a:noFill/><a:noFill/><a:noFill/></a:bgFillStyleLst>"
        "<a:fillStyleLst><a:noFill/><a:noFill/><a:noFill/></a:fillStyleLst>"
        "<a:lnStyleLst><a:ln/><a:ln/><a:ln/></a:lnStyleLst>"
        "<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst></a:fmtScheme>"
        "<a:fontScheme name=\"S\"><a:minorFont><a:font script=\"Jpan\" typeface=\"J\"/><a:cs typeface=\"\"/><a:ea typeface=\"\"/><a:latin typeface=\"B\"/></a:minorFont>"
        "<a:majorFont><a:latin typeface=\"H\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont></a:fontScheme>"
        "<a:clrScheme name=\"C\"><a:lt1><a:sysClr val=\"window\"/></a:lt1><a:dk1><a:sysClr val=\"windowText\"/></a:dk1>"
        "<a:dk2><a:srgbClr val=\"000000\"/></a:dk2><a:lt2><a:srgbClr val=\"FFFFFF\"/></a:lt2>"
        "<a:accent1><a:srgbClr val=\"000000\"/></a:accent1><a:accent2><a:srgbClr val=\"000000\"/></a:accent2>"
        "<a:accent3><a:srgbClr val=\"000000\"/></a:accent3><a:accent4><a:srgbClr val=\"000000\"/></a:accent4>"
        "<a:accent5><a:srgbClr val=\"000000\"/></a:accent5><a:accent6><a:srgbClr val=\"000000\"/></a:accent6>"
        "<a:folHlink><a:srgbClr val=\"000000\"/></a:folHlink><a:hlink><a:srgbClr val=\"000000\"/></a:hlink></a:clrScheme>"
        "</a:themeElements></a:theme>",
    };
    for (char const* xml : cases) {
        EXPECT_FALSE(violations(xml).empty()) << "the case is out of order to begin with";
        ReadContext context;
        auto root = read_part_element(xml, context);
        ASSERT_TRUE(root);
        EXPECT_TRUE(context.diagnostics.empty());
        std::string written = write_element_to_string(*root);
        EXPECT_EQ(violations(written), std::set<std::string>()) << written;
    }
}
