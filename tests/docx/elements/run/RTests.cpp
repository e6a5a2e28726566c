#include "RoundTripCase.h"

#include "docx/core/ShapeRecords.h"
#include "docx/elements/run/R.h"
#include "docx/elements/run/RPr.h"
#include "docx/elements/run/T.h"

using namespace quarvel::docx;
using namespace quarvel::docx::test;

TEST(R, ReadsAndWritesBack)
{
    expect_round_trips({
        // Never an empty element.
        { "<w:r/>", "<w:r></w:r>" },
        { "<w:r w:rsidR=\"00A1\" w:rsidRPr='0&amp;1' xmlns:x=\"urn:x\"/>", "<w:r w:rsidR=\"00A1\" w:rsidRPr=\"0&amp;1\" xmlns:x=\"urn:x\"></w:r>" },
        // The properties first, wherever they stood; an empty one is kept. A second w:rPr (Word
        // writes them) is written back as it was read, after the first: nothing moves between them.
        { "<w:r><w:t>a</w:t><w:rPr><w:b/></w:rPr></w:r>", "<w:r><w:rPr><w:b /></w:rPr><w:t>a</w:t></w:r>" },
        { "<w:r><w:rPr><w:b/></w:rPr><w:rPr><w:i/></w:rPr></w:r>", "<w:r><w:rPr><w:b /></w:rPr><w:rPr><w:i /></w:rPr></w:r>" },
        { "<w:r><w:rPr/><w:rPr><w:rFonts w:ascii=\"Z\"/></w:rPr><w:t>a</w:t></w:r>",
            "<w:r><w:rPr /><w:rPr><w:rFonts w:ascii=\"Z\" /></w:rPr><w:t>a</w:t></w:r>" },
        { "<w:r><w:rPr a=\"1\" b=\"2\"><w:b w:val=\"0\"/><w:x/></w:rPr><w:t>a</w:t><w:rPr b=\"3\"><w:b/>t<w:x/></w:rPr></w:r>",
            "<w:r><w:rPr a=\"1\" b=\"2\"><w:b w:val=\"0\" /><w:x /></w:rPr><w:rPr b=\"3\"><w:b />t<w:x /></w:rPr><w:t>a</w:t></w:r>" },
        { "<w:r><w:rPr><w:b/></w:rPr><w:rPr/><w:rPr><w:i/></w:rPr></w:r>", "<w:r><w:rPr><w:b /></w:rPr><w:rPr /><w:rPr><w:i /></w:rPr></w:r>" },
        { "<w:r><w:rPr/></w:r>", "<w:r><w:rPr /></w:r>" },
        // Stray text is kept in its place; blanks between children are dropped.
        { "<w:r>\n  <w:t>a</w:t>\n  stray<w:tab/></w:r>", "<w:r><w:t>a</w:t>\n  stray<w:tab /></w:r>" },
        // Children keep their order: nested runs, unknown elements, breaks, symbols.
        { "<w:r><w:r><w:t>x</w:t></w:r><x:ext a=\"1\"><w:t>y</w:t></x:ext><w:br/><w:sym w:font=\"Symbol\" w:char=\"F0B7\"/><w:lastRenderedPageBreak/></w:r>",
            "<w:r><w:r><w:t>x</w:t></w:r><x:ext a=\"1\"><w:t>y</w:t></x:ext><w:br /><w:sym w:font=\"Symbol\" w:char=\"F0B7\" /><w:lastRenderedPageBreak /></w:r>" },
        // Effects directly in a run are ordinary children; both are kept.
        { "<w:r><w:shadow/><w:shadow w:val=\"1\"/></w:r>", "<w:r><w:shadow /><w:shadow w:val=\"1\" /></w:r>" },
    });
}

TEST(R, NotesStructuralProblems)
{
    expect_round_trips({
        { "<w:p><w:r><w:t>a</w:t>", "<w:p><w:r><w:t>a</w:t></w:r></w:p>",
            { "expected to see a closing tag for: w:r", "expected to see a closing tag for: w:p" } },
        // A run whose end tag is missing takes what follows as its children.
        { "<x:body><w:p><w:r><w:t>a</w:t></w:p><w:p/></x:body>", "<x:body><w:p><w:r><w:t>a</w:t><w:p></w:p></w:r></w:p></x:body>",
            { "unexpected end tag: w:p, expected: w:r", "unexpected end tag: x:body, expected: w:p", "expected to see a closing tag for: w:r",
                "expected to see a closing tag for: w:p", "expected to see a closing tag for: x:body" } },
    });
}

TEST(R, BuildsText)
{
    R run;
    EXPECT_FALSE(run.rpr());
    run.ensure_rpr().set(B {});
    run.add_text("x < y");
    run.add_t(T::from_text("\tz"));
    EXPECT_EQ(write_element_to_string(Element::make<R>(run)), "<w:r><w:rPr><w:b /></w:rPr><w:t>x &lt; y</w:t><w:t xml:space=\"preserve\">\tz</w:t></w:r>");
    ASSERT_EQ(run.children.size(), 2u);
    EXPECT_EQ(run.children[0].as<T>()->text, "x < y");
    run.clear_rpr();
    EXPECT_FALSE(run.rpr());
}

// Two w:rPr in one run: the later one is in effect, and the run is written as it was read
// until its properties change; then the properties in effect are written, once.
TEST(R, RepeatedPropertiesAreInEffectAndWrittenAsReadUntilEdited)
{
    auto result = read("<w:r><w:rPr><w:b/></w:rPr><w:rPr><w:rFonts w:ascii=\"Z\"/><w:b w:val=\"0\"/></w:rPr><w:t>a</w:t></w:r>");
    ASSERT_TRUE(result.root && result.root->as<R>());
    R& run = *result.root->as<R>();
    ASSERT_TRUE(run.rpr());
    ASSERT_TRUE(run.rpr()->last<RFonts>());
    ASSERT_TRUE(run.rpr()->last<B>());
    EXPECT_FALSE(toggle_is_on(run.rpr()->last<B>()->val));

    std::string const as_read = "<w:r><w:rPr><w:b /></w:rPr><w:rPr><w:rFonts w:ascii=\"Z\" /><w:b w:val=\"0\" /></w:rPr><w:t>a</w:t></w:r>";
    EXPECT_EQ(result.written(), as_read);
    // A copy keeps both.
    EXPECT_EQ(write_element_to_string(result.root->clone()), as_read);

    run.ensure_rpr().set(I {});
    EXPECT_EQ(result.written(), "<w:r><w:rPr><w:rFonts w:ascii=\"Z\" /><w:b w:val=\"0\" /><w:i /></w:rPr><w:t>a</w:t></w:r>");
}
