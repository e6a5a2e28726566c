/*
 * Checks how `w:styles`, its styles, the document defaults and the smaller elements inside them
 * are read from literals, reached through typed accessors and written back. Round trips go through
 * `expect_read_write`, which compares the output and the diagnostics exactly. Tests of accessors
 * and builders take the typed record with `root_record`; those that edit copy it first, because
 * the reference is const and belongs to the read result. Two rules recur: known children are
 * written in schema order, and unknown ones are kept with their content.
 */
#include "docx/elements/styles/ReadWriteCase.h"

#include "docx/core/GenericElement.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/numbering/Numbering.h"
#include "docx/elements/styles/DocDefaults.h"
#include "docx/elements/styles/RPrDefault.h"
#include "docx/elements/styles/Style.h"
#include "docx/elements/styles/Styles.h"
#include "docx/elements/styles/TblStylePr.h"

#include <gtest/gtest.h>

using namespace quarvel::docx;
using quarvel::docx::test::expect_read_write;
using quarvel::docx::test::read;
using quarvel::docx::test::root_record;
using quarvel::docx::test::ReadWriteCase;

TEST(Styles, RootsRoundTrip)
{
    // An entry without a third value expects no diagnostics at all, so dropped comments,
    // processing instructions and white space must pass silently.
    ReadWriteCase const cases[] = {
        // Empty forms keep their attributes and close with " />".
        { "<w:styles xmlns:w=\"urn:w\" a=\"&amp;\"/>", "<w:styles xmlns:w=\"urn:w\" a=\"&amp;\" />" },
        { "<w:styles xmlns:w=\"urn:w\"></w:styles>", "<w:styles xmlns:w=\"urn:w\" />" },
        { "<w:styles>text<!-- c --><?pi x?>\n  </w:styles>", "<w:styles>text</w:styles>" },
        // White space between children is dropped.
        { "<w:styles>\n  <w:style w:type=\"paragraph\" w:styleId=\"A\"/>\n</w:styles>",
            "<w:styles><w:style w:type=\"paragraph\" w:styleId=\"A\" /></w:styles>" },
        // Children stay in their order, unknown ones and other prefixes whole.
        { "<w:styles><w:latentStyles w:count=\"1\"><w:lsdException w:name=\"x\"/></w:latentStyles><x:style a='1'/></w:styles>",
            "<w:styles><w:latentStyles w:count=\"1\"><w:lsdException w:name=\"x\" /></w:latentStyles><x:style a=\"1\" /></w:styles>" },
        // An empty w:docDefaults still makes the root hold content.
        { "<w:styles><w:docDefaults/></w:styles>", "<w:styles><w:docDefaults /></w:styles>" },
        { "<w:styles><w:styles a=\"1\"><w:style/></w:styles></w:styles>", "<w:styles><w:styles a=\"1\"><w:style /></w:styles></w:styles>" },
        // The input ends inside a style: both records keep what was read.
        { "<w:styles><w:style w:styleId=\"A\"><w:name w:val=\"a\"/>", "<w:styles><w:style w:styleId=\"A\"><w:name w:val=\"a\" /></w:style></w:styles>",
            { "expected to see a closing tag for: w:style", "expected to see a closing tag for: w:styles" } },
        // A misspelt end tag: the reader's error, then the style ends at the root's end tag.
        { "<w:styles><w:style w:styleId=\"A\"></w:stlye></w:styles>", "<w:styles><w:style w:styleId=\"A\" /></w:styles>",
            { "unexpected end tag: w:stlye, expected: w:style", "invalid end tag for: w:style, got: w:styles",
                "expected to see a closing tag for: w:styles" } },
    };
    // A root that cannot be read only ends the helper call, so the remaining cases still run. Each
    // failure message carries the input that caused it.
    for (auto const& test : cases)
        expect_read_write(test);
}

TEST(Styles, FindsTheFirstStyleOfAnIdAndKeepsEveryDocDefaults)
{
    // Ids that differ only in case are two styles, and the id `A` occurs twice, so the lookups
    // below show both case sensitivity and which duplicate is found.
    auto result = read("<w:styles><w:docDefaults><w:rPrDefault/></w:docDefaults><w:style w:styleId=\"A\"><w:name w:val=\"first\"/></w:style>"
                       "<w:style w:styleId=\"a\"/><w:style w:styleId=\"A\"><w:name w:val=\"second\"/></w:style>"
                       "<w:docDefaults><w:pPrDefault/></w:docDefaults></w:styles>");
    auto const& styles = root_record<Styles>(result);
    // Ends the test if the style is missing, since the next line dereferences the result.
    ASSERT_TRUE(styles.find_style("A"));
    EXPECT_EQ(styles.find_style("A")->name(), "first");
    EXPECT_EQ(styles.find_style("a")->id(), "a");
    EXPECT_FALSE(styles.find_style("B"));
    // Both w:docDefaults are kept; the later one counts.
    ASSERT_TRUE(styles.doc_defaults());
    // The later `w:docDefaults` holds only `w:pPrDefault`. Finding no run defaults therefore
    // proves that the two elements are not merged when looked up.
    EXPECT_TRUE(styles.doc_defaults()->p_pr_default());
    EXPECT_FALSE(styles.doc_defaults()->r_pr_default());
    // The offset 10 is the length of `<w:styles>`, so the first `w:docDefaults` must follow the
    // root's start tag directly.
    EXPECT_EQ(result.written().find("<w:docDefaults><w:rPrDefault /></w:docDefaults>"), 10u);
}

TEST(Styles, BuildersPutNewChildrenInSchemaOrder)
{
    auto result = read("<w:styles><w:latentStyles/><w:style w:styleId=\"A\"/></w:styles>");
    Styles styles = root_record<Styles>(result);
    // The new style goes behind the existing one, while `w:docDefaults`, added later, goes in
    // front of `w:latentStyles`. The order of the calls does not decide the order of the output.
    styles.add_style(Style::make(ST_StyleType::Character, "Hyperlink"));
    styles.ensure_doc_defaults();
    // The second call must find the element made by the first; the expected text holds a single
    // `w:docDefaults`.
    styles.ensure_doc_defaults();
    EXPECT_EQ(write_element_to_string(Element::make<Styles>(styles)),
        "<w:styles><w:docDefaults /><w:latentStyles /><w:style w:styleId=\"A\" /><w:style w:type=\"character\" w:styleId=\"Hyperlink\" /></w:styles>");
}

TEST(Style, AttributesRoundTripAsWritten)
{
    // The fixed order is type, style id, default, custom style, then the remaining attributes.
    // Values keep their escaped form: `a&amp;b&#65;` is neither decoded nor shortened to a plain
    // letter A.
    ReadWriteCase const cases[] = {
        { "<w:style w:type=\"character\" w:styleId=\"X\"/>", "<w:style w:type=\"character\" w:styleId=\"X\" />" },
        // Nothing is added to a style without attributes.
        { "<w:style></w:style>", "<w:style />" },
        // The typed attributes come first, in a fixed order; every other one is kept.
        { "<w:style w:customStyle=\"1\" w:styleId=\"B\" x:y=\"z\" w:default=\"on\" w:type=\"table\"/>",
            "<w:style w:type=\"table\" w:styleId=\"B\" w:default=\"on\" w:customStyle=\"1\" x:y=\"z\" />" },
        // Words that are not understood are written back as read.
        { "<w:style w:type=\"Paragraph\" w:default=\"yes\"/>", "<w:style w:type=\"Paragraph\" w:default=\"yes\" />" },
        { "<w:style w:type=\"\" w:styleId=\"a&amp;b&#65;\"/>", "<w:style w:type=\"\" w:styleId=\"a&amp;b&#65;\" />" },
    };
    for (auto const& test : cases)
        expect_read_write(test);
}

TEST(Style, TypeAndDefaultAreRead)
{
    // The type is optional because a word that is not understood gives no value, which is
    // different from a missing attribute.
    struct Case {
        char const* input;
        std::optional<ST_StyleType> type;
        bool is_default;
    };
    // A missing type reads as Paragraph, but `Paragraph` with a capital gives no type at all. For
    // the default flag, `0`, `false` and `off` turn it off and a missing attribute leaves it off;
    // `yes` and even an empty value count as on.
    Case const cases[] = {
        { "<w:style/>", ST_StyleType::Paragraph, false },
        { "<w:style w:type=\"character\" w:default=\"1\"/>", ST_StyleType::Character, true },
        { "<w:style w:type=\"table\" w:default=\"true\"/>", ST_StyleType::Table, true },
        { "<w:style w:type=\"numbering\" w:default=\"on\"/>", ST_StyleType::Numbering, true },
        { "<w:style w:type=\"link\" w:default=\"yes\"/>", ST_StyleType::Link, true },
        { "<w:style w:type=\"Paragraph\" w:default=\"\"/>", std::nullopt, true },
        { "<w:style w:default=\"0\"/>", ST_StyleType::Paragraph, false },
        { "<w:style w:default=\"false\"/>", ST_StyleType::Paragraph, false },
        { "<w:style w:default=\"off\"/>", ST_StyleType::Paragraph, false },
    };
    for (auto const& test : cases) {
        auto result = read(test.input);
        // Refers into `result`, which is made anew in each round and must outlive the checks
        // below.
        auto const& style = root_record<Style>(result);
        EXPECT_EQ(style.type(), test.type) << test.input;
        EXPECT_EQ(style.is_default(), test.is_default) << test.input;
    }
}

TEST(Style, ChildrenComeInSchemaOrder)
{
    // In the first case `w:name` moves in front of `w:rPr` and takes `w:unknown` along, because
    // the unknown child follows it in the input. The second case starts with the child that
    // belongs last, `w:rsid`, and ends with the one that belongs first, `w:name`.
    ReadWriteCase const cases[] = {
        // An unknown child goes with the child before it.
        { "<w:style w:styleId=\"A\"><w:rPr/><w:name w:val=\"a\"/><w:unknown k=\"v\"><w:x/></w:unknown></w:style>",
            "<w:style w:styleId=\"A\"><w:name w:val=\"a\" /><w:unknown k=\"v\"><w:x /></w:unknown><w:rPr /></w:style>" },
        { "<w:style><w:rsid w:val=\"00b34c06\"/><w:basedOn w:val=\"Normal\"/><w:link w:val=\"L\"/><w:qFormat/><w:name w:val=\"n\"/></w:style>",
            "<w:style><w:name w:val=\"n\" /><w:basedOn w:val=\"Normal\" /><w:link w:val=\"L\" /><w:qFormat /><w:rsid w:val=\"00b34c06\" /></w:style>" },
        { "<w:style><w:pPr/></w:style>", "<w:style><w:pPr /></w:style>" },
        { "<w:style><!-- only a comment --></w:style>", "<w:style />" },
        // Every w:tblStylePr of a table style is kept, in order.
        { "<w:style w:type=\"table\"><w:tblStylePr w:type=\"firstRow\"/><w:tblStylePr w:type=\"lastRow\"/><w:tblStylePr w:type=\"band1Vert\"/></w:style>",
            "<w:style w:type=\"table\"><w:tblStylePr w:type=\"firstRow\" /><w:tblStylePr w:type=\"lastRow\" /><w:tblStylePr w:type=\"band1Vert\" /></w:style>" },
        { "<w:style w:styleId=\"A\"><w:name w:val=\"a\"/><w:basedOn w:val=\"B\"/>", "<w:style w:styleId=\"A\"><w:name w:val=\"a\" /><w:basedOn w:val=\"B\" /></w:style>",
            { "expected to see a closing tag for: w:style" } },
    };
    for (auto const& test : cases)
        expect_read_write(test);
}

TEST(Style, TypedAccessFindsTheLastChildOfAKind)
{
    // Holds two `w:rPr` with different content and two `w:tblStylePr`, so the checks can tell a
    // lookup of the last child from one that returns them all.
    auto result = read("<w:style w:type=\"table\" w:styleId=\"T\"><w:name w:val=\"Grid &amp; more\"/><w:aliases w:val=\"G,H\"/>"
                       "<w:basedOn w:val=\"Base\"/><w:pPr/><w:rPr><w:b/></w:rPr><w:rPr><w:i/></w:rPr><w:tblPr/><w:trPr/><w:tcPr/>"
                       "<w:tblStylePr w:type=\"firstRow\"><w:rPr/></w:tblStylePr><w:tblStylePr w:type=\"lastCol\"/></w:style>");
    auto const& style = root_record<Style>(result);
    EXPECT_EQ(style.id(), "T");
    // The value is returned as it stands in the XML, with the entity still escaped; a caller that
    // shows it to a reader has to decode it.
    EXPECT_EQ(style.name(), "Grid &amp; more");
    EXPECT_EQ(style.based_on(), "Base");
    ASSERT_TRUE(style.r_pr());
    // Counting from zero, the children are name, aliases, basedOn, pPr, rPr, rPr, so index 5 is
    // the second `w:rPr`. The pointers are compared, which shows that the accessor returns that
    // very record.
    EXPECT_EQ(style.r_pr(), result.root->children()->data()[5].record());
    EXPECT_TRUE(style.p_pr());
    EXPECT_TRUE(style.tbl_pr());
    EXPECT_TRUE(style.tr_pr());
    EXPECT_TRUE(style.tc_pr());
    auto conditions = style.tbl_style_prs();
    // Checked with ASSERT because the list is indexed right after. The regions must come in
    // document order.
    ASSERT_EQ(conditions.size(), 2u);
    EXPECT_EQ(conditions[0]->region(), "firstRow");
    EXPECT_EQ(conditions[1]->region(), "lastCol");
    // The one child is the `w:rPr` inside the first condition; it must not be mixed up with the
    // run properties of the style itself.
    EXPECT_EQ(conditions[0]->children.size(), 1u);
}

TEST(Style, SetChildReplacesOrInsertsInSchemaOrder)
{
    auto result = read("<w:style w:styleId=\"A\"><w:name w:val=\"a\"/><w:qFormat/><w:rPr/></w:style>");
    // A copy, since `root_record` gives only a const reference.
    Style style = root_record<Style>(result);
    // With no `w:basedOn` present, this call inserts one between `w:name` and `w:qFormat`. The
    // next call replaces its value, and the last replaces the name already there, so neither
    // element appears twice in the output.
    style.set_child(Element::make<BasedOn>(BasedOn::with_val("Normal")));
    style.set_child(Element::make<BasedOn>(BasedOn::with_val("Other")));
    style.set_child(Element::make<Name>(Name::with_val("b")));
    EXPECT_EQ(write_element_to_string(Element::make<Style>(style)),
        "<w:style w:styleId=\"A\"><w:name w:val=\"b\" /><w:basedOn w:val=\"Other\" /><w:qFormat /><w:rPr /></w:style>");
}

TEST(StyleLeaves, NameAndBasedOnRoundTrip)
{
    // Attribute names are compared with prefix and case: neither `val` nor `W:val` is taken for
    // `w:val`, which moves to the front while the other two keep their order. In the last case the
    // run is written with a separate end tag, unlike the empty leaf next to it.
    ReadWriteCase const cases[] = {
        { "<w:name/>", "<w:name />" },
        { "<w:name w:val=\"\"/>", "<w:name w:val=\"\" />" },
        // Other attributes, "val" without prefix among them, are kept after w:val.
        { "<w:name val=\"x\" w:val=\"A &amp; B\" W:val=\"y\"/>", "<w:name w:val=\"A &amp; B\" val=\"x\" W:val=\"y\" />" },
        // Content is passed over without a diagnostic.
        { "<w:basedOn w:val=\"B\">text<w:x/><w:y>deep<w:z/></w:y></w:basedOn>", "<w:basedOn w:val=\"B\" />" },
        { "<w:basedOn w:val=\"B\">", "<w:basedOn w:val=\"B\" />", { "expected to see a closing tag for: w:basedOn" } },
        { "<w:name w:val=\"a\">", "<w:name w:val=\"a\" />", { "expected to see a closing tag for: w:name" } },
        // Outside a style the leaves are children of their container, in place.
        { "<w:p><w:r/><w:name w:val=\"n\"/></w:p>", "<w:p><w:r></w:r><w:name w:val=\"n\" /></w:p>" },
    };
    for (auto const& test : cases)
        expect_read_write(test);

    auto result = read("<w:name val=\"x\"/>");
    // An attribute without the prefix leaves the typed value absent instead of filling it.
    EXPECT_FALSE(root_record<Name>(result).val.present());
}

TEST(DocDefaults, RoundTripInSchemaOrder)
{
    // `w:rPrDefault` is written before `w:pPrDefault`, whatever the input order. An unknown child
    // with no known child before it stays in front, as `x:y` does. In the last case the stray
    // `</w:x>` leaves `w:rPrDefault` open, the end tag of `w:docDefaults` closes it, and the outer
    // element is then reported as unclosed.
    ReadWriteCase const cases[] = {
        { "<w:docDefaults/>", "<w:docDefaults />" },
        { "<w:docDefaults></w:docDefaults>", "<w:docDefaults />" },
        { "<w:docDefaults><w:pPrDefault/><w:rPrDefault/></w:docDefaults>", "<w:docDefaults><w:rPrDefault /><w:pPrDefault /></w:docDefaults>" },
        { "<w:docDefaults>\n <w:rPrDefault>\n <w:rPr><w:sz w:val=\"24\"/></w:rPr></w:rPrDefault><!-- c --></w:docDefaults>",
            "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"24\" /></w:rPr></w:rPrDefault></w:docDefaults>" },
        // Nothing is lost: attributes and unknown children are kept.
        { "<w:docDefaults xmlns:x=\"urn:x\"><x:y/><w:pPrDefault a=\"1\"><w:pPr/></w:pPrDefault></w:docDefaults>",
            "<w:docDefaults xmlns:x=\"urn:x\"><x:y /><w:pPrDefault a=\"1\"><w:pPr /></w:pPrDefault></w:docDefaults>" },
        { "<w:docDefaults><w:rPrDefault><w:rPr><w:b/></w:rPr></w:rPrDefault>",
            "<w:docDefaults><w:rPrDefault><w:rPr><w:b /></w:rPr></w:rPrDefault></w:docDefaults>",
            { "expected to see a closing tag for: w:docDefaults" } },
        { "<w:docDefaults><w:rPrDefault></w:x></w:docDefaults>", "<w:docDefaults><w:rPrDefault /></w:docDefaults>",
            { "unexpected end tag: w:x, expected: w:rPrDefault", "invalid end tag for: w:rPrDefault, got: w:docDefaults",
                "expected to see a closing tag for: w:docDefaults" } },
    };
    for (auto const& test : cases)
        expect_read_write(test);
}

TEST(DocDefaults, DefaultRunPropertiesAreKeptAsRead)
{
    // Empty elements are written back empty and are not dropped, at either level: `w:rPrDefault`
    // without content differs from one that holds an empty `w:rPr`.
    ReadWriteCase const cases[] = {
        // No built-in default font is written into the part.
        { "<w:rPrDefault/>", "<w:rPrDefault />" },
        { "<w:rPrDefault></w:rPrDefault>", "<w:rPrDefault />" },
        { "<w:rPrDefault><w:rPr/></w:rPrDefault>", "<w:rPrDefault><w:rPr /></w:rPrDefault>" },
        { "<w:rPrDefault><w:rPr><w:rFonts w:hAnsi=\"Arial\"/></w:rPr></w:rPrDefault>",
            "<w:rPrDefault><w:rPr><w:rFonts w:hAnsi=\"Arial\" /></w:rPr></w:rPrDefault>" },
        { "<w:pPrDefault/>", "<w:pPrDefault />" },
        { "<w:pPrDefault><w:pPr/></w:pPrDefault>", "<w:pPrDefault><w:pPr /></w:pPrDefault>" },
    };
    for (auto const& test : cases)
        expect_read_write(test);

    // Two `w:rPr` in one `w:rPrDefault`, so that the accessor has to choose between them.
    auto result = read("<w:docDefaults><w:rPrDefault><w:rPr><w:b/></w:rPr><w:rPr><w:i/></w:rPr></w:rPrDefault>"
                       "<w:pPrDefault><w:pPr/></w:pPrDefault></w:docDefaults>");
    auto const& defaults = root_record<DocDefaults>(result);
    ASSERT_TRUE(defaults.run_properties());
    // Index 1 is the second `w:rPr`, so the last one counts here too. `run_properties` reaches
    // through `w:rPrDefault` to the record inside it.
    EXPECT_EQ(defaults.run_properties(), defaults.r_pr_default()->children[1].record());
    EXPECT_TRUE(defaults.paragraph_properties());
    // Without a `w:rPrDefault` the accessor gives null and does not fail. The temporary read
    // result lives to the end of the full expression, which is long enough for this call.
    EXPECT_FALSE(root_record<DocDefaults>(read("<w:docDefaults/>")).run_properties());
}

TEST(TblStylePr, KeptWholeInEveryContainer)
{
    // The attributes stay in their input order here, `x:a` before `w:type`, while `w:style` writes
    // its typed ones first. When the children are sorted, the empty `w:rPr` stays ahead of the one
    // with `w:b`, so equal kinds are not swapped. Single quotes come back as double quotes.
    ReadWriteCase const cases[] = {
        { "<w:tblStylePr w:type=\"firstRow\"/>", "<w:tblStylePr w:type=\"firstRow\" />" },
        { "<w:tblStylePr w:type='firstRow'></w:tblStylePr>", "<w:tblStylePr w:type=\"firstRow\" />" },
        { "<w:tblStylePr/>", "<w:tblStylePr />" },
        // In schema order; repeated properties keep their own order.
        { "<w:tblStylePr><w:tcPr/><w:rPr/><w:pPr/><w:rPr><w:b/></w:rPr></w:tblStylePr>",
            "<w:tblStylePr><w:pPr /><w:rPr /><w:rPr><w:b /></w:rPr><w:tcPr /></w:tblStylePr>" },
        { "<w:tblStylePr xmlns:x=\"urn:x\" x:a=\"&amp;\" w:type=\"band1Horz\">\n<x:ext><x:y/></x:ext>\n<w:tblStylePr/></w:tblStylePr>",
            "<w:tblStylePr xmlns:x=\"urn:x\" x:a=\"&amp;\" w:type=\"band1Horz\"><x:ext><x:y /></x:ext><w:tblStylePr /></w:tblStylePr>" },
        { "<w:tblStylePr><w:rPr/>", "<w:tblStylePr><w:rPr /></w:tblStylePr>", { "expected to see a closing tag for: w:tblStylePr" } },
        { "<w:x><w:tblStylePr/><w:tblStylePr/><w:tblStylePr/></w:x>", "<w:x><w:tblStylePr /><w:tblStylePr /><w:tblStylePr /></w:x>" },
    };
    for (auto const& test : cases)
        expect_read_write(test);
}

TEST(Aliases, KeptWhole)
{
    // Unlike `w:name` and `w:basedOn`, this element keeps its text and child elements; only
    // comments and processing instructions are dropped.
    ReadWriteCase const cases[] = {
        { "<w:aliases w:val=\"Heading A,Title\"/>", "<w:aliases w:val=\"Heading A,Title\" />" },
        { "<w:aliases></w:aliases>", "<w:aliases />" },
        { "<w:aliases w:val='a&amp;b' x:y=\"1\">text<!--c--><?p?></w:aliases>", "<w:aliases w:val=\"a&amp;b\" x:y=\"1\">text</w:aliases>" },
        { "<w:aliases><x:child a=\"1\"/></w:aliases>", "<w:aliases><x:child a=\"1\" /></w:aliases>" },
        { "<w:aliases>", "<w:aliases />", { "expected to see a closing tag for: w:aliases" } },
        { "<W:aliases/>", "<W:aliases />" },
    };
    for (auto const& test : cases)
        expect_read_write(test);
    EXPECT_TRUE(read("<w:aliases/>").root->is(Kind::Aliases));
    // The prefix is matched with its case, so `W:aliases` is an unknown element. It is written
    // back unchanged all the same, which is why the kind has to be checked separately from the
    // text.
    EXPECT_TRUE(read("<W:aliases/>").root->is(Kind::GenericElement));
}
