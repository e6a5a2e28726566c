/*
 * Checks short XML fragments against the shared SchemaChecker and compares the violations it
 * reports, as text and in order, with the expected ones. violations_of makes the lines and run
 * goes through a table of cases, so a violation too many fails as surely as one too few. Tests
 * that need a violation's separate fields, or the error itself, call check directly. Fragments may
 * start at any element, and their names are matched by prefix, mostly without namespace
 * declarations.
 */
#include "docx/parts/Archive.h"
#include "docx/parts/Docx.h"
#include "support/SchemaChecker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using quarvel::test::SchemaChecker;
using quarvel::test::SchemaRule;
using quarvel::test::SchemaViolation;

namespace {

SchemaChecker const& checker()
{
    auto const& shared = SchemaChecker::shared();
    if (shared.is_error())
        ADD_FAILURE() << shared.error().chain();
    return *shared;
}

// A failed check becomes one line starting with "error: ", so a fragment that cannot be parsed
// does not pass for one without violations, and its reason appears in the test output.
std::vector<std::string> violations_of(std::string const& xml)
{
    auto result = checker().check(xml);
    if (result.is_error())
        return { "error: " + result.error().chain() };
    std::vector<std::string> lines;
    for (auto const& violation : *result)
        lines.push_back(violation.to_string());
    return lines;
}

// An empty list of expected lines means that the fragment conforms. The lines must come in the
// order the checker reports them.
struct SchemaCase {
    char const* what;
    std::string xml;
    std::vector<std::string> expected;
};

// Uses EXPECT, so one failing case does not hide the ones after it; the message carries the case's
// label and its XML.
void run(std::vector<SchemaCase> const& cases)
{
    for (auto const& c : cases)
        EXPECT_EQ(violations_of(c.xml), c.expected) << c.what << "\n"
                                                    << c.xml;
}

// Puts the children into a paragraph's properties, with a run behind them as in a real paragraph.
// Violations among them are therefore reported at /w:p/w:pPr.
std::string paragraph_properties(std::string const& children)
{
    return "<w:p><w:pPr>" + children + "</w:pPr><w:r><w:t>x</w:t></w:r></w:p>";
}

}

TEST(SchemaChecker, LoadsEveryDescribedNamespace)
{
    // A lower bound only, enough to notice when a large part of the schema data was not loaded.
    EXPECT_GT(checker().type_count(), 1000u);
    struct Prefix {
        char const* prefix;
        bool described;
    };
    // The last row holds prefixes the checker knows no rules for, among them the empty one of
    // names without a prefix. The tests on undescribed namespaces rely on these being passed over.
    Prefix const prefixes[] = {
        { "w", true }, { "a", true }, { "wp", true }, { "pic", true }, { "v", true }, { "o", true }, { "w10", true },
        { "w14", true }, { "w15", true }, { "wps", true }, { "wpg", true }, { "wp14", true },
        { "mc", false }, { "w16se", false }, { "m", false }, { "r", false }, { "", false },
    };
    for (auto const& p : prefixes)
        EXPECT_EQ(checker().describes(p.prefix), p.described) << p.prefix;
}

TEST(SchemaChecker, LoadingAFolderWithoutDataFails)
{
    // A folder without data has to be an error: a checker without rules would find nothing wrong
    // in any document.
    auto missing = SchemaChecker::load("/nonexistent/schemas");
    ASSERT_TRUE(missing.is_error());
    EXPECT_EQ(missing.error().message(), "no schema data files in /nonexistent/schemas");
}

TEST(SchemaChecker, ChecksChildOrderAndOccurrences)
{
    // An out-of-order child is named with the sibling right before it, not with the one it should
    // precede: for w:jc, w:ind, w:pStyle the lines are w:ind after w:jc and w:pStyle after w:ind.
    // A child that occurs too often gets one line with its count, even with another between:
    // w:pgSz, w:pgMar, w:pgSz gives "occurs 2 times" and no line about order.
    run({
        { "schema order", paragraph_properties(R"(<w:pStyle w:val="A"/><w:keepNext/><w:spacing w:after="0"/><w:ind w:left="720"/><w:jc w:val="center"/><w:rPr><w:b/></w:rPr>)"), {} },
        { "two out of order", paragraph_properties(R"(<w:jc w:val="left"/><w:ind w:left="1"/><w:pStyle w:val="A"/>)"),
            { "/w:p/w:pPr: child w:ind out of order after w:jc", "/w:p/w:pPr: child w:pStyle out of order after w:ind" } },
        { "mark properties before the paragraph's own", paragraph_properties(R"(<w:rPr/><w:snapToGrid/>)"),
            { "/w:p/w:pPr: child w:snapToGrid out of order after w:rPr" } },
        { "a run before the properties", "<w:p><w:r/><w:pPr/></w:p>", { "/w:p: child w:pPr out of order after w:r" } },
        { "repeated property", paragraph_properties(R"(<w:jc w:val="left"/><w:jc w:val="right"/>)"),
            { "/w:p/w:pPr: w:jc occurs 2 times, at most 1" } },
        { "repeated page size", "<w:body><w:p/><w:sectPr><w:pgSz/><w:pgMar/><w:pgSz/></w:sectPr></w:body>",
            { "/w:body/w:sectPr: w:pgSz occurs 2 times, at most 1" } },
        { "content after the final section", "<w:body><w:p/><w:sectPr/><w:p/></w:body>",
            { "/w:body: child w:p out of order after w:sectPr" } },
        { "header and footer references first", R"(<w:sectPr><w:pgSz/><w:headerReference w:type="default" r:id="rId1"/></w:sectPr>)",
            { "/w:sectPr: child w:headerReference out of order after w:pgSz" } },
        { "paragraph mark revision first", R"(<w:p><w:pPr><w:rPr><w:b/><w:ins w:id="1" w:author="A"/></w:rPr></w:pPr></w:p>)",
            { "/w:p/w:pPr/w:rPr: child w:ins out of order after w:b" } },
        { "unknown element of a described namespace", paragraph_properties("<w:frobnicate/>"), { "/w:p/w:pPr: unexpected child w:frobnicate" } },
        { "children in a leaf", R"(<w:p><w:pPr><w:jc w:val="left"><w:b/></w:jc></w:pPr></w:p>)", { "/w:p/w:pPr/w:jc: unexpected child w:b" } },
    });
}

TEST(SchemaChecker, ChecksRequiredChildrenAndAttributes)
{
    // A missing child is reported where it should have stood, so the line names the child found in
    // its place, as "before w:tr"; with nothing after the gap, as for the inline drawing, that
    // part is left out. Children missing at the same place share a line, and where one of several
    // would do, they are listed as "one of". Attributes are named as written, so those of no
    // namespace have no prefix.
    run({
        { "table without properties and grid", "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>",
            { "/w:tbl: required children w:tblPr, w:tblGrid missing before w:tr" } },
        { "table without grid", "<w:tbl><w:tblPr/><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>",
            { "/w:tbl: required child w:tblGrid missing before w:tr" } },
        { "shape without its non-visual properties", "<wps:wsp><wps:spPr/><wps:bodyPr/></wps:wsp>",
            { "/wps:wsp: required child missing before wps:spPr (one of wps:cNvSpPr, wps:cNvCnPr)" } },
        { "inline drawing without its graphic", R"(<w:drawing><wp:inline><wp:extent cx="1" cy="1"/><wp:docPr id="1" name="a"/></wp:inline></w:drawing>)",
            { "/w:drawing/wp:inline: required child a:graphic missing" } },
        { "justification without value", paragraph_properties("<w:jc/>"), { "/w:p/w:pPr/w:jc: required attribute w:val missing" } },
        { "attributes of no namespace", R"(<wp:inline><wp:extent cx="1"/><wp:docPr id="1"/><a:graphic><a:graphicData uri="u"/></a:graphic></wp:inline>)",
            { "/wp:inline/wp:extent: required attribute cy missing", "/wp:inline/wp:docPr: required attribute name missing" } },
        { "header reference", R"(<w:sectPr><w:headerReference w:type="default"/></w:sectPr>)",
            { "/w:sectPr/w:headerReference: required attribute r:id missing" } },
    });
}

TEST(SchemaChecker, PassesOverUndescribedNamespaces)
{
    // Without its undescribed children the first list is just w:pStyle and w:jc, which are in
    // order. Passing over an element does not end the check below it: the w:rPr inside m:r is
    // checked by its name, and its w:jc gives two lines, one for being there and one for its own
    // missing w:val.
    run({
        { "undescribed children are filtered out before matching",
            paragraph_properties(R"(<w:pStyle w:val="A"/><w16cid:later/><w:jc w:val="left"/><m:oMath/>)"), {} },
        { "undescribed attributes", R"(<w:p w16du:dateUtc="x" xmlns:w16du="u"><w:pPr><w:jc w:val="left" w16:x="1"/></w:pPr></w:p>)", {} },
        { "described elements below an undescribed one are checked by name",
            R"(<w:p><m:oMathPara><m:oMath><m:r><w:rPr><w:jc/><w:b/></w:rPr></m:r></m:oMath></m:oMathPara></w:p>)",
            { "/w:p/m:oMathPara/m:oMath/m:r/w:rPr: unexpected child w:jc", "/w:p/m:oMathPara/m:oMath/m:r/w:rPr/w:jc: required attribute w:val missing" } },
        { "a root of an undescribed namespace", R"(<Relationships><Relationship Id="rId1"/></Relationships>)", {} },
    });
}

TEST(SchemaChecker, ChecksAlternateContentByWhatItRequires)
{
    // Each branch holds one mistake of its own, a drawing without wp:extent and a shape with a
    // w:pPr in it, so the reported lines tell which branches were checked.
    std::string const wrong_drawing = R"(<w:drawing><wp:inline><wp:docPr id="1" name="a"/><a:graphic><a:graphicData uri="u"/></a:graphic></wp:inline></w:drawing>)";
    std::string const wrong_picture = R"(<w:pict><v:shape><w:pPr><w:jc w:val="left"/></w:pPr></v:shape></w:pict>)";
    // Puts the given prefixes, separated by spaces, into the Requires attribute of a choice with
    // the drawing, followed by a fallback with the picture.
    auto alternate = [&](std::string const& requirement) {
        return R"(<w:p><w:r><mc:AlternateContent><mc:Choice Requires=")" + requirement + R"(">)" + wrong_drawing + "</mc:Choice><mc:Fallback>" + wrong_picture
            + "</mc:Fallback></mc:AlternateContent></w:r></w:p>";
    };
    std::string const choice_violation = "/w:p/w:r/mc:AlternateContent/mc:Choice/w:drawing/wp:inline: required child wp:extent missing before wp:docPr";
    std::string const fallback_violation = "/w:p/w:r/mc:AlternateContent/mc:Fallback/w:pict/v:shape: unexpected child w:pPr";
    // The fallback is checked in each of the first four cases. The choice is checked only if every
    // prefix it requires is described: "wps wp14" qualifies, while "wps w16se" does not because of
    // its second prefix. In the last case mc:AlternateContent itself stands between w:pPr and w:r
    // without being reported as an unexpected child.
    run({
        { "described requirement", alternate("wps"), { choice_violation, fallback_violation } },
        { "several described requirements", alternate("wps wp14"), { choice_violation, fallback_violation } },
        { "undescribed requirement", alternate("w16"), { fallback_violation } },
        { "one undescribed requirement among several", alternate("wps w16se"), { fallback_violation } },
        { "no child list entry of its own", R"(<w:p><w:pPr/><mc:AlternateContent><mc:Choice Requires="w14"/></mc:AlternateContent><w:r/></w:p>)", {} },
    });
}

TEST(SchemaChecker, AlternateContentStandsForTheBranchAReaderTakes)
{
    // The anchor is cut in two where wp:positionH belongs, between wp:simplePos and wp:positionV,
    // so each case decides what fills the gap.
    std::string const anchor_start = R"(<wp:anchor distT="0" distB="0" distL="0" distR="0" simplePos="0" relativeHeight="1" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" y="0"/>)";
    std::string const anchor_end = R"(<wp:positionV relativeFrom="page"><wp:posOffset>0</wp:posOffset></wp:positionV><wp:extent cx="1" cy="1"/><wp:wrapNone/><wp:docPr id="1" name="a"/><a:graphic><a:graphicData uri="u"/></a:graphic></wp:anchor>)";
    std::string const position = R"(<wp:positionH relativeFrom="page"><wp:posOffset>0</wp:posOffset></wp:positionH>)";
    // For the parent's list of children a single branch counts. In the first case both branches
    // hold a wp:positionH, and counting both would give it twice. In the third, w16 is not
    // described and there is no fallback, so the gap stays empty and the child is reported missing
    // before wp:positionV.
    run({
        // The fallback's wp:positionH is the one a reader sees: nothing is missing.
        { "a required child in the fallback",
            anchor_start + "<mc:AlternateContent><mc:Choice Requires=\"wp14\">" + position + "</mc:Choice><mc:Fallback>" + position + "</mc:Fallback></mc:AlternateContent>" + anchor_end,
            {} },
        // Without a fallback the first choice whose requirements are known counts.
        { "a required child in a known choice", anchor_start + "<mc:AlternateContent><mc:Choice Requires=\"wp14\">" + position + "</mc:Choice></mc:AlternateContent>" + anchor_end,
            {} },
        { "nothing in a choice of unknown requirements", anchor_start + "<mc:AlternateContent><mc:Choice Requires=\"w16\">" + position + "</mc:Choice></mc:AlternateContent>" + anchor_end,
            { "/wp:anchor: required child wp:positionH missing before wp:positionV" } },
        // The branch's children take their place in the parent's order.
        { "a branch out of order", R"(<w:p><mc:AlternateContent><mc:Fallback><w:r/></mc:Fallback></mc:AlternateContent><w:pPr/></w:p>)",
            { "/w:p: child w:pPr out of order after w:r" } },
    });
}

TEST(SchemaChecker, PathsNumberSiblingsOfTheSameName)
{
    // The number counts siblings of the same name from 1, so w:p[2] is the second paragraph and
    // w:r[2] the middle run; the only w:tbl of its parent has none, nor have the elements inside
    // the second paragraph.
    run({
        { "second paragraph", R"(<w:body><w:p/><w:p><w:pPr><w:jc/></w:pPr></w:p><w:tbl/></w:body>)",
            { "/w:body/w:p[2]/w:pPr/w:jc: required attribute w:val missing", "/w:body/w:tbl: required children w:tblPr, w:tblGrid missing" } },
        { "a name between others", R"(<w:p><w:r/><w:r><w:rPr><w:color/></w:rPr><w:t/></w:r><w:r/></w:p>)",
            { "/w:p/w:r[2]/w:rPr/w:color: required attribute w:val missing" } },
    });
}

TEST(SchemaChecker, ChoosesTheTypeThatFitsAnElementOfSeveral)
{
    // a:xfrm names a transform of a shape and a transform effect; the one that fits is kept.
    run({
        { "shape transform", R"(<a:xfrm><a:off x="0" y="0"/><a:ext cx="1" cy="1"/></a:xfrm>)", {} },
        { "point without y", R"(<a:xfrm><a:off x="0"/><a:ext cx="1" cy="1"/></a:xfrm>)", { "/a:xfrm/a:off: required attribute y missing" } },
    });
}

TEST(SchemaChecker, RefusesWhatIsNotWellFormed)
{
    // Crossed tags, an element left open, and an attribute given twice. Searching with rfind at
    // position 0 asks whether the message starts with the text, as the rest of it may vary.
    for (char const* xml : { "<w:p><w:r></w:p>", "<w:p>", "<w:p><w:pPr><w:jc w:val=\"a\" w:val=\"b\"/></w:pPr></w:p>" }) {
        auto result = checker().check(xml);
        ASSERT_TRUE(result.is_error()) << xml;
        EXPECT_EQ(result.error().message().rfind("not well-formed", 0), 0u) << result.error().message();
    }
}

TEST(SchemaChecker, ReportsALongBodyOnceAndDeepNestingWithoutRecursion)
{
    std::string body = "<w:document><w:body>";
    // The section properties sit at index 10000 with 9999 paragraphs behind them. Only the first
    // of these follows w:sectPr; the others follow a paragraph, so the whole tail gives one line.
    for (int i = 0; i < 20000; ++i)
        body += i == 10000 ? "<w:sectPr/>" : "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr><w:r><w:t>x</w:t></w:r></w:p>";
    body += "</w:body></w:document>";
    EXPECT_EQ(violations_of(body), std::vector<std::string> { "/w:document/w:body: child w:p out of order after w:sectPr" });

    // Tables nested 200,000 elements deep, and one cell missing its grid at the bottom.
    std::string deep;
    // Each table stands in the cell of the one before. The last of the 50,000 leaves out its
    // w:tblGrid, so the only violation lies at the very bottom, where a checker that called itself
    // for each level could run out of stack.
    for (int i = 0; i < 50000; ++i)
        deep += i == 49999 ? "<w:tbl><w:tblPr/><w:tr><w:tc>" : "<w:tbl><w:tblPr/><w:tblGrid/><w:tr><w:tc>";
    deep += "<w:p/>";
    for (int i = 0; i < 50000; ++i)
        deep += "</w:tc></w:tr></w:tbl>";
    auto result = checker().check(deep);
    ASSERT_FALSE(result.is_error());
    // Compared through its fields, because the path alone is several hundred thousand characters
    // long and would swamp a failure message.
    ASSERT_EQ(result->size(), 1u);
    EXPECT_EQ(result->front().rule, "required child w:tblGrid missing before w:tr");
    // Each full level adds the 16 characters of "/w:tbl/w:tr/w:tc", and the path ends at the
    // innermost w:tbl, without the 10 of "/w:tr/w:tc": 50000 * 16 - 10 = 799990. No numbers appear
    // in it, since each table is the only one in its cell.
    EXPECT_EQ(result->front().path.size(), 50000 * std::string_view("/w:tbl/w:tr/w:tc").size() - std::string_view("/w:tr/w:tc").size());
}

TEST(SchemaChecker, KeysIgnoreTheNeighbourOfAnOutOfOrderChild)
{
    // In both fragments w:ind comes too late, once after w:jc and once after w:textAlignment. The
    // rule text names that neighbour and so differs, while the key must be equal, so that the same
    // kind of mistake can be recognised across documents.
    auto first = checker().check(paragraph_properties(R"(<w:jc w:val="left"/><w:ind/>)"));
    auto second = checker().check(paragraph_properties(R"(<w:textAlignment w:val="top"/><w:ind/>)"));
    ASSERT_FALSE(first.is_error());
    ASSERT_FALSE(second.is_error());
    ASSERT_EQ(first->size(), 1u);
    ASSERT_EQ(second->size(), 1u);
    EXPECT_EQ((*first)[0].kind, SchemaRule::ChildOutOfOrder);
    EXPECT_EQ((*first)[0].subject, "w:ind");
    EXPECT_NE((*first)[0].rule, (*second)[0].rule);
    EXPECT_EQ((*first)[0].key(), (*second)[0].key());
}

TEST(SchemaChecker, TheEmptyPackageConforms)
{
    using namespace quarvel::docx;
    // A package made from a default Docx, so a violation found here comes from what the save
    // itself writes and not from an opened document.
    auto bytes = Docx().save_to_bytes();
    ASSERT_FALSE(bytes.is_error()) << bytes.error().chain();
    auto archive = Archive::open(std::make_shared<std::string const>(bytes.release_value()));
    ASSERT_FALSE(archive.is_error()) << archive.error().chain();
    size_t checked = 0;
    for (auto const& entry : archive->entries()) {
        // Only the XML parts are checked, relationship parts included. Those whose root is in an
        // undescribed namespace can hardly give violations, but they still have to be well-formed.
        std::string_view name = entry.name;
        if (!name.ends_with(".xml") && !name.ends_with(".rels"))
            continue;
        auto part = archive->read(name);
        ASSERT_FALSE(part.is_error()) << name;
        auto violations = checker().check(*part);
        ASSERT_FALSE(violations.is_error()) << name << ": " << violations.error().chain();
        // Each violation is recorded as a failure of its own with the part's name, so one run
        // shows them all.
        for (auto const& violation : *violations)
            ADD_FAILURE() << name << ": " << violation.to_string();
        ++checked;
    }
    // Keeps the test from passing when the loop found few or no parts to check.
    EXPECT_GE(checked, 3u);
}
