/*
 * Small numbering definitions and paragraphs are written as WordprocessingML strings, opened as a
 * package, styled, and then labelled by the numbering pass, which needs the styled document. The
 * label texts are read back story by story in document order and compared with what each case
 * expects, with "-" for a paragraph without a label and "|" for a tab. Where more than the text
 * matters, a test runs the same passes by hand and looks at the label's style, at a story labelled
 * again, or at the framed header. The last tests leave documents aside: they check number
 * formatting and symbol mapping directly, and hold the label container against a plain map under
 * random changes.
 */
#include "docx/core/Descendants.h"
#include "docx/core/KeptAttributes.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/numbering/AbstractNum.h"
#include "docx/elements/numbering/Numbering.h"
#include "docx/elements/paragraph/P.h"
#include "docx/parts/PartRoot.h"
#include "rendering/NumberingPass.h"
#include "rendering/NumberingState.h"
#include "rendering/StylePass.h"
#include "rendering/framing/FramingFixture.h"
#include "rendering/text/SymbolEncoding.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace quarvel;
using namespace quarvel::rendering;

namespace {

// The look picks the style apart from the text: odd looks are bold, and size and alignment follow
// the remainder by 3. Look 4, for example, is 11 points, not bold, alignment 1. Looks 0 to 4 all
// differ, so many labels with different texts share a few looks.
RunStyle label_with_look(std::string text, int look)
{
    RunStyle style { FontFamily::noto(), 10.0f + static_cast<float>(look % 3), std::move(text) };
    style.bold = look % 2 == 1;
    style.label_alignment = static_cast<uint8_t>(look % 3);
    return style;
}

// The labels as a map of whole styles, in order of ids.
std::map<docx::BlockId, RunStyle> labels_as_map(ListLabels const& labels)
{
    std::map<docx::BlockId, RunStyle> map;
    docx::BlockId previous = 0;
    // An id can be 0, so the starting value of previous cannot mark that nothing has been seen;
    // this flag does. After the first label the ids must rise strictly, which also rules out an id
    // visited twice.
    bool first = true;
    labels.for_each([&](docx::BlockId id, ListLabels::Label const& label) {
        EXPECT_TRUE(first || previous < id) << id;
        first = false;
        previous = id;
        map.emplace(id, label.style());
    });
    return map;
}

// The extra markup goes in front of the number format and by default holds the start value. A
// caller that passes its own extra replaces that default, so it has to write w:start again if the
// level needs one. The text is put into the attribute unescaped.
std::string level(int index, std::string const& text, std::string const& format = "decimal", std::string const& extra = "<w:start w:val=\"1\"/>")
{
    return "<w:lvl w:ilvl=\"" + std::to_string(index) + "\">" + extra + "<w:numFmt w:val=\"" + format + "\"/><w:lvlText w:val=\"" + text + "\"/></w:lvl>";
}

// The paragraph names its instance and level directly, so no style takes part in its numbering.
std::string numbered(int num_id, int ilvl, std::string const& text = "x")
{
    return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"" + std::to_string(ilvl) + "\"/><w:numId w:val=\"" + std::to_string(num_id) + "\"/></w:numPr></w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// The label text of each paragraph of a story in order, "-" for none, tabs shown as "|".
std::vector<std::string> story_labels(ListLabels const& labels, docx::ElementList const& story)
{
    std::vector<std::string> texts;
    // The walk goes down into tables and notes too, so paragraphs nested there are listed where
    // they stand.
    docx::Descendants walk(story);
    while (auto step = walk.next()) {
        // Only the visit step of a paragraph is taken; other kinds of step are passed over so that
        // they add no entry.
        auto const* paragraph = step->type == docx::WalkStep::Type::Visit ? step->element->as<docx::P>() : nullptr;
        if (!paragraph)
            continue;
        auto found = labels.find(paragraph->block_id);
        // The text is copied because the tabs are replaced in it below. A label with an empty text
        // would give "", which stays distinct from the "-" of a missing one.
        std::string text = found ? std::string(found->text) : "-";
        for (char& c : text) {
            if (c == '\t')
                c = '|';
        }
        texts.push_back(text);
    }
    return texts;
}

// The one label of a document, as one style.
RunStyle only_label(ListLabels const& labels)
{
    // With several labels the last one visited would win, and with none a default style would come
    // back, so callers first assert that there is exactly one.
    RunStyle label;
    labels.for_each([&](docx::BlockId, ListLabels::Label const& found) { label = found.style(); });
    return label;
}

// The label text of each body paragraph in order.
std::vector<std::string> labels_of(quarvel::rendering::test::PackageParts const& parts)
{
    LayoutContext context = quarvel::rendering::test::builtin_font_context();
    // The styled document is kept in a variable because both the pass and the reading of its
    // body's paragraphs need it.
    Styled styled = StylePass::apply(quarvel::rendering::test::open_package(parts));
    return story_labels(NumberingPass::labels(styled, context), styled.document.document.body.children);
}

// There is one definition, numbered 0, which holds the given levels. By default instance 1 points
// to it; tests that need several instances or overrides pass their own w:num elements, and these
// have to name definition 0 to use the levels.
quarvel::rendering::test::PackageParts list(std::string const& levels, std::string const& body, std::string const& instances = "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>")
{
    quarvel::rendering::test::PackageParts parts;
    parts.numbering = "<w:abstractNum w:abstractNumId=\"0\">" + levels + "</w:abstractNum>" + instances;
    parts.body = body;
    return parts;
}

using Labels = std::vector<std::string>;

}

TEST(Numbering, LabelsOfLevelsAndCounters)
{
    // The second level shows its parent's number before its own, which makes visible both a
    // restart and the value a parent level has at that moment.
    std::string const two_levels = level(0, "%1.") + level(1, "%1.%2");
    struct Case {
        char const* name;
        quarvel::rendering::test::PackageParts parts;
        Labels expected;
    };
    // In the case "levels 0 0 1 1 0 1" the second paragraph takes level 0 to 2, the next two count
    // 2.1 and 2.2 below it, and the step to 3 restarts level 1, giving 3.1. A level 1 paragraph
    // that comes first shows level 0 at its start, 1.1, and the next level 0 paragraph then shows
    // 2. Letters repeat instead of carrying: 27 is "aa" and 28 is "bb". A number that its format
    // cannot write, such as Roman 0 or 4000, comes out in decimal.
    Case const cases[] = {
        { "three at level 0", list(level(0, "%1."), numbered(1, 0) + numbered(1, 0) + numbered(1, 0)), { "1.|", "2.|", "3.|" } },
        { "levels 0 0 1 1 0 1", list(two_levels, numbered(1, 0) + numbered(1, 0) + numbered(1, 1) + numbered(1, 1) + numbered(1, 0) + numbered(1, 1)),
            { "1.|", "2.|", "2.1|", "2.2|", "3.|", "3.1|" } },
        { "first at level 1", list(two_levels, numbered(1, 1)), { "1.1|" } },
        { "start 5", list(level(0, "%1", "decimal", "<w:start w:val=\"5\"/>"), numbered(1, 0) + numbered(1, 0)), { "5|", "6|" } },
        { "start 0", list(level(0, "%1") + level(1, "%1.%2", "decimal", "<w:start w:val=\"0\"/>"), numbered(1, 1) + numbered(1, 0) + numbered(1, 1)),
            { "1.0|", "2|", "2.1|" } },
        { "%3 kept", list(level(0, "%1.") + level(1, "%1.%3"), numbered(1, 1)), { "1.%3|" } },
        { "AA AZ BA", list(level(0, "%1", "upperLetter", "<w:start w:val=\"27\"/>"), numbered(1, 0)), { "AA|" } },
        { "decimalZero", list(level(0, "%1", "decimalZero", "<w:start w:val=\"3\"/>"), numbered(1, 0)), { "03|" } },
        { "decimalZero 10", list(level(0, "%1", "decimalZero", "<w:start w:val=\"10\"/>"), numbered(1, 0)), { "10|" } },
        { "none", list(level(0, "(%1)", "none"), numbered(1, 0)), { "()|" } },
        { "numberInDash", list(level(0, "%1", "numberInDash"), numbered(1, 0)), { "- 1 -|" } },
        { "lowerRoman", list(level(0, "%1)", "lowerRoman", "<w:start w:val=\"4\"/>"), numbered(1, 0)), { "iv)|" } },
        { "Roman 0 is decimal", list(level(0, "%1", "upperRoman", "<w:start w:val=\"0\"/>"), numbered(1, 0)), { "0|" } },
        { "Roman 4000 is decimal", list(level(0, "%1", "upperRoman", "<w:start w:val=\"4000\"/>"), numbered(1, 0)), { "4000|" } },
        { "letter 0 is decimal", list(level(0, "%1", "lowerLetter", "<w:start w:val=\"0\"/>"), numbered(1, 0)), { "0|" } },
        { "ordinal is decimal", list(level(0, "%1", "ordinal"), numbered(1, 0)), { "1|" } },
        { "no numFmt is decimal", list("<w:lvl w:ilvl=\"0\"><w:start w:val=\"2\"/><w:lvlText w:val=\"%1\"/></w:lvl>", numbered(1, 0)), { "2|" } },
        { "suffix space", list(level(0, "%1", "decimal", "<w:start w:val=\"1\"/><w:suff w:val=\"space\"/>"), numbered(1, 0)), { "1 " } },
        { "suffix nothing", list(level(0, "(%1)", "decimal", "<w:start w:val=\"1\"/><w:suff w:val=\"nothing\"/>"), numbered(1, 0)), { "(1)" } },
        { "suffix tab", list(level(0, "%1", "decimal", "<w:start w:val=\"1\"/><w:suff w:val=\"tab\"/>"), numbered(1, 0)), { "1|" } },
        { "unknown suffix is a tab", list(level(0, "%1", "decimal", "<w:start w:val=\"1\"/><w:suff w:val=\"wide\"/>"), numbered(1, 0)), { "1|" } },
        { "28th letter", list(level(0, "%1", "lowerLetter", "<w:start w:val=\"27\"/>"), numbered(1, 0) + numbered(1, 0)), { "aa|", "bb|" } },
        { "letters past 780 are decimal", list(level(0, "%1", "lowerLetter", "<w:start w:val=\"781\"/>"), numbered(1, 0)), { "781|" } },
        { "numId 0", list(level(0, "%1"), numbered(0, 0)), { "-" } },
        { "missing instance", list(level(0, "%1"), numbered(7, 0)), { "-" } },
        { "instance without abstractNumId", list(level(0, "%1"), numbered(1, 0), "<w:num w:numId=\"1\"/>"), { "-" } },
        { "ilvl 9 gets no label and counts nothing", list(level(0, "%1"), numbered(1, 9) + numbered(1, 0)), { "-", "1|" } },
        { "negative start counts from 0", list(level(0, "%1", "decimal", "<w:start w:val=\"-3\"/>"), numbered(1, 0) + numbered(1, 0)), { "0|", "1|" } },
        { "empty lvlText value", list("<w:lvl w:ilvl=\"0\"><w:lvlText/></w:lvl>", numbered(1, 0)), { "|" } },
    };
    // Each case opens a package of its own, so no counter runs on from one case to the next.
    for (auto const& c : cases)
        EXPECT_EQ(labels_of(c.parts), c.expected) << c.name;
}

TEST(Numbering, LevelsRestartAsTheirRestartLevelSays)
{
    // Level 2 waits for level 1 (w:lvlRestart 1): a level-1 paragraph in between does not
    // restart it. With 0 it never restarts; a restart level past its own is ignored.
    auto levels = [](std::string const& restart) {
        // The restart element is added to level 2 only, behind its start value; levels 0 and 1
        // keep the default behaviour in all cases.
        return level(0, "%1") + level(1, "%1.%2") + level(2, "%1.%2.%3", "decimal", "<w:start w:val=\"1\"/>" + restart);
    };
    // The levels run 0, 2, 1, 2, 0, 2. The first level 2 paragraph comes before any of level 1,
    // which is then shown at its start and counts as used: the level 1 paragraph after it is 1.2,
    // not 1.1.
    std::string const body = numbered(1, 0) + numbered(1, 2) + numbered(1, 1) + numbered(1, 2) + numbered(1, 0) + numbered(1, 2);
    struct Case {
        char const* name;
        std::string restart;
        Labels expected;
    };
    // The fourth and sixth labels tell the cases apart. With restart level 1 the level 1 paragraph
    // leaves the count alone, so 1.1.1 is followed by 1.2.2, and the next level 0 paragraph
    // restarts it at 2.1.1. With 0 neither restarts it and the last label is 2.1.3. The value 2
    // equals the default here, and 7 and -1 fall back to that default, while an unreadable value
    // acts as 0.
    Case const cases[] = {
        { "default", "", { "1|", "1.1.1|", "1.2|", "1.2.1|", "2|", "2.1.1|" } },
        { "after level 1", "<w:lvlRestart w:val=\"1\"/>", { "1|", "1.1.1|", "1.2|", "1.2.2|", "2|", "2.1.1|" } },
        { "after level 2", "<w:lvlRestart w:val=\"2\"/>", { "1|", "1.1.1|", "1.2|", "1.2.1|", "2|", "2.1.1|" } },
        { "never", "<w:lvlRestart w:val=\"0\"/>", { "1|", "1.1.1|", "1.2|", "1.2.2|", "2|", "2.1.3|" } },
        { "past its own level", "<w:lvlRestart w:val=\"7\"/>", { "1|", "1.1.1|", "1.2|", "1.2.1|", "2|", "2.1.1|" } },
        { "negative", "<w:lvlRestart w:val=\"-1\"/>", { "1|", "1.1.1|", "1.2|", "1.2.1|", "2|", "2.1.1|" } },
        { "unreadable is 0", "<w:lvlRestart w:val=\"x\"/>", { "1|", "1.1.1|", "1.2|", "1.2.2|", "2|", "2.1.3|" } },
    };
    for (auto const& c : cases)
        EXPECT_EQ(labels_of(list(levels(c.restart), body)), c.expected) << c.name;
}

TEST(Numbering, LabelAlignmentFromTheLevel)
{
    struct Case {
        char const* jc;
        LabelAlignment alignment;
    };
    // Both names of each side are covered, and the values "both" and "sideways" show that anything
    // other than centre or an end side falls back to the start.
    Case const cases[] = {
        { "left", LabelAlignment::Start },
        { "start", LabelAlignment::Start },
        { "center", LabelAlignment::Centre },
        { "right", LabelAlignment::End },
        { "end", LabelAlignment::End },
        { "both", LabelAlignment::Start },
        { "sideways", LabelAlignment::Start },
    };
    for (auto const& c : cases) {
        // The justification follows the start value in the extra markup, since passing an extra
        // drops the default one.
        auto parts = list(level(0, "%1.", "decimal", std::string("<w:start w:val=\"1\"/><w:lvlJc w:val=\"") + c.jc + "\"/>"), numbered(1, 0));
        LayoutContext context = quarvel::rendering::test::builtin_font_context();
        Styled styled = StylePass::apply(quarvel::rendering::test::open_package(parts));
        auto labels = NumberingPass::labels(styled, context);
        // This stops the test unless there is exactly one label, which is what only_label relies
        // on.
        ASSERT_EQ(labels.size(), 1u) << c.jc;
        // The style holds the alignment as a plain byte, so the enumerator is cast for the
        // comparison.
        EXPECT_EQ(only_label(labels).label_alignment, static_cast<uint8_t>(c.alignment)) << c.jc;
    }
}

TEST(Numbering, LevelWithoutTextCountsItsParagraphs)
{
    // The level without text stands between two levels that have one, so a label here would mean
    // that a neighbour's text had been used in its place.
    auto parts = list(level(0, "%1") + "<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/></w:lvl>" + level(2, "%3"), numbered(1, 1) + numbered(1, 1));
    EXPECT_EQ(labels_of(parts), (Labels { "-", "-" }));
    // The counter of a level without text still advances: an instance whose override gives
    // the level a text shows the count including the unlabelled paragraphs.
    auto mixed = list("<w:lvl w:ilvl=\"0\"/>", numbered(1, 0) + numbered(1, 0) + numbered(2, 0),
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
        "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"><w:lvl w:ilvl=\"0\"><w:lvlText w:val=\"%1\"/></w:lvl></w:lvlOverride></w:num>");
    // Both instances count on definition 0. The two paragraphs of instance 1 take the counter to 1
    // and 2 unseen, and the paragraph of instance 2, whose override supplies the text, takes it to
    // 3. No level here has a w:start, so the count begins at 1.
    EXPECT_EQ(labels_of(mixed), (Labels { "-", "-", "3|" }));
}

TEST(Numbering, InstancesShareTheirDefinitionsCounters)
{
    // Instances 1 and 2 are plain references to the same definition; only instance 3 overrides the
    // start of level 0.
    std::string const instances = "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
                                  "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"0\"/></w:num>"
                                  "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"0\"/><w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"1\"/></w:lvlOverride></w:num>";
    auto parts = list(level(0, "%1.") + level(1, "%1.%2", "decimal", "<w:start w:val=\"3\"/>"),
        numbered(1, 0) + numbered(2, 0) + numbered(3, 0) + numbered(3, 1) + numbered(3, 0), instances);
    // Instance 2 carries on from instance 1 with 2. Instance 3 restarts level 0 at 1 when it is
    // first used, its level 1 begins at the definition's start of 3, and its next level 0
    // paragraph is 2: the override takes effect once, not at each paragraph.
    EXPECT_EQ(labels_of(parts), (Labels { "1.|", "2.|", "1.|", "1.3|", "2.|" }));
}

TEST(Numbering, LegalNumberingWritesShallowerLevelsInDecimal)
{
    // w:isLgl stands on level 1 alone, so level 0 keeps its Roman numerals in its own paragraphs.
    auto parts = list(level(0, "%1", "upperRoman") + level(1, "%1.%2", "lowerLetter", "<w:start w:val=\"1\"/><w:isLgl/>"),
        numbered(1, 0) + numbered(1, 0) + numbered(1, 1));
    // The same count of level 0 reads "II" in its own label and "2" inside the label below it. The
    // level's own number keeps its format, here the letter "a".
    EXPECT_EQ(labels_of(parts), (Labels { "I|", "II|", "2.a|" }));
}

TEST(Numbering, ParagraphNumberedThroughItsStyle)
{
    // The paragraphs carry only a style and no w:numPr. The second one has no runs at all and is
    // still numbered.
    auto parts = list("<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:pStyle w:val=\"ListHeading\"/><w:lvlText w:val=\"%1)\"/></w:lvl>",
        "<w:p><w:pPr><w:pStyle w:val=\"ListHeading\"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p><w:p><w:pPr><w:pStyle w:val=\"ListHeading\"/></w:pPr></w:p>");
    // The style names the instance but no level; the level is the one whose w:pStyle names this
    // style.
    parts.styles = "<w:style w:type=\"paragraph\" w:styleId=\"ListHeading\"><w:name w:val=\"List Heading\"/><w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr></w:style>";
    EXPECT_EQ(labels_of(parts), (Labels { "1)|", "2)|" }));
}

TEST(Numbering, LabelsInTablesAreCountedInDocumentOrder)
{
    // The middle paragraph sits in a table cell. Were cells counted after the body, or with
    // counters of their own, the last paragraph would not get 3.
    auto parts = list(level(0, "%1."), numbered(1, 0) + "<w:tbl><w:tr><w:tc>" + numbered(1, 0) + "</w:tc></w:tr></w:tbl>" + numbered(1, 0));
    EXPECT_EQ(labels_of(parts), (Labels { "1.|", "2.|", "3.|" }));
}

TEST(Numbering, AParagraphHoldingOnlyASectionBreakIsNeitherLabelledNorCounted)
{
    // Agreements whose cover page ends in a heading-styled paragraph that holds only the
    // section break: the clauses after it are numbered as their cross-references say.
    std::string const heading_style = "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr></w:style>";
    // The page size gives the section properties some content; what matters to the numbering is
    // that they stand in the paragraph's properties.
    std::string const section = "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr>";
    auto heading = [](std::string const& content) { return "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr>" + content + "</w:p>"; };
    // This differs from the plain heading only in the section properties after the style, so a
    // case can switch the break on or off and leave the rest alone.
    auto section_heading = [&](std::string const& content) { return "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/>" + section + "</w:pPr>" + content + "</w:p>"; };
    std::string const text = "<w:r><w:t>Service</w:t></w:r>";
    struct Case {
        char const* name;
        std::string body;
        Labels expected;
    };
    // A paragraph is passed over only if it has a section break and nothing to show. Bookmarks and
    // a run that holds just properties are nothing to show, while a text or a tab is enough to be
    // counted. An empty heading without a break still takes 1. In the table case the first "-" is
    // the unnumbered paragraph in the cell and the second is the section paragraph, so the heading
    // after them is 2. The last case shows that numbering set on the paragraph itself is treated
    // like numbering from a style.
    Case const cases[] = {
        { "no runs", section_heading("") + heading(text) + heading(text), { "-", "1.|", "2.|" } },
        { "after a table", heading(text) + "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>" + section_heading("") + heading(text), { "1.|", "-", "-", "2.|" } },
        { "bookmarks and empty runs", section_heading("<w:bookmarkStart w:id=\"0\" w:name=\"a\"/><w:bookmarkEnd w:id=\"0\"/><w:r><w:rPr><w:b/></w:rPr></w:r>") + heading(text),
            { "-", "1.|" } },
        { "with text", section_heading(text) + heading(text), { "1.|", "2.|" } },
        { "with a tab", section_heading("<w:r><w:tab/></w:r>") + heading(text), { "1.|", "2.|" } },
        { "empty without a section break", heading("") + heading(text), { "1.|", "2.|" } },
        { "numbered of its own", "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>" + section + "</w:pPr></w:p>" + heading(text), { "-", "1.|" } },
    };
    for (auto const& c : cases) {
        // The level names the style and the style names the instance, so both halves of the link
        // are in place for each case.
        auto parts = list(level(0, "%1.", "decimal", "<w:start w:val=\"1\"/><w:pStyle w:val=\"Heading1\"/>"), c.body);
        parts.styles = heading_style;
        EXPECT_EQ(labels_of(parts), c.expected) << c.name;
    }
}

TEST(Numbering, HeadersFootersNotesAndCommentsCountOnTheirOwn)
{
    // Each header or footer part has counters of its own; the footnotes are one story, as are
    // the endnotes and the comments; none of them moves the body's counters.
    auto parts = list(level(0, "%1."), numbered(1, 0) + numbered(1, 0));
    // The body, the header and the second footnote have two numbered paragraphs each, so a counter
    // shared between stories would show as a number too high in one of them.
    parts.headers = { { "rIdHeader", numbered(1, 0) + numbered(1, 0) } };
    parts.footers = { { "rIdFooter", numbered(1, 0) } };
    parts.footnotes = "<w:footnote w:id=\"1\">" + numbered(1, 0) + "</w:footnote><w:footnote w:id=\"2\">" + numbered(1, 0) + numbered(1, 0) + "</w:footnote>";
    parts.endnotes = "<w:endnote w:id=\"1\">" + numbered(1, 0) + "</w:endnote>";
    parts.comments = "<w:comment w:id=\"0\">" + numbered(1, 0) + "</w:comment>";
    LayoutContext context = quarvel::rendering::test::builtin_font_context();
    Styled styled = StylePass::apply(quarvel::rendering::test::open_package(parts));
    auto const labels = NumberingPass::labels(styled, context);
    auto const& document = styled.document;
    EXPECT_EQ(story_labels(labels, document.document.body.children), (Labels { "1.|", "2.|" }));
    // The return type is spelled out so that the lambda hands back a reference to the part's own
    // list. The part found is dereferenced unchecked, so the id has to be one set above.
    auto part = [&](char const* id) -> docx::ElementList const& { return docx::as_part_root(*document.header_footer(id))->children; };
    EXPECT_EQ(story_labels(labels, part("rIdHeader")), (Labels { "1.|", "2.|" }));
    EXPECT_EQ(story_labels(labels, part("rIdFooter")), (Labels { "1.|" }));
    // The second footnote goes on with 2 and 3 after the 1 of the first, as the notes share one
    // counter.
    EXPECT_EQ(story_labels(labels, document.footnotes.children), (Labels { "1.|", "2.|", "3.|" }));
    EXPECT_EQ(story_labels(labels, document.endnotes.children), (Labels { "1.|" }));
    EXPECT_EQ(story_labels(labels, document.comments.children), (Labels { "1.|" }));
}

// A note story labelled again tells whether a label came out otherwise than the labels held,
// mends those that did, and leaves the body's.
TEST(Numbering, AStoryLabelledAgainTellsWhetherALabelChanged)
{
    auto parts = list(level(0, "%1."), numbered(1, 0) + numbered(1, 0));
    parts.footnotes = "<w:footnote w:id=\"1\">" + numbered(1, 0) + "</w:footnote><w:footnote w:id=\"2\">" + numbered(1, 0) + numbered(1, 0) + "</w:footnote>";
    LayoutContext context = quarvel::rendering::test::builtin_font_context();
    Styled styled = StylePass::apply(quarvel::rendering::test::open_package(parts));
    auto labels = NumberingPass::labels(styled, context);
    auto const& document = styled.document;
    // The ids are gathered in document order, so entries 0, 1 and 2 belong to the labels 1, 2 and
    // 3.
    std::vector<docx::BlockId> notes;
    docx::Descendants walk(document.footnotes.children);
    while (auto step = walk.next()) {
        if (auto const* paragraph = step->type == docx::WalkStep::Type::Visit ? step->element->as<docx::P>() : nullptr)
            notes.push_back(paragraph->block_id);
    }
    // The entries are used by index below, so the test stops here if the walk found another number
    // of paragraphs.
    ASSERT_EQ(notes.size(), 3u);
    // Labels fresh from the full pass must come out the same, or the true results further down
    // would prove nothing.
    EXPECT_FALSE(NumberingPass::relabel_story(styled, context, labels, StoryKind::Footnote, {}));

    // One label lost, another with the text of a third.
    RunStyle first = labels.find(notes[0])->style();
    // An empty option takes the label off, and a style sets it. The third note gets the whole
    // style of the first, so only its text is wrong.
    labels.apply({ { notes[1], std::nullopt }, { notes[2], first } });
    // The damage is checked first, to make sure that the next call has something to mend.
    EXPECT_EQ(story_labels(labels, document.footnotes.children), (Labels { "1.|", "-", "1.|" }));
    EXPECT_TRUE(NumberingPass::relabel_story(styled, context, labels, StoryKind::Footnote, {}));
    EXPECT_EQ(story_labels(labels, document.footnotes.children), (Labels { "1.|", "2.|", "3.|" }));
    // With the labels mended, the same call finds nothing to change.
    EXPECT_FALSE(NumberingPass::relabel_story(styled, context, labels, StoryKind::Footnote, {}));
    // Only its look differs: told too.
    first.bold = !first.bold;
    // The text of this label is still right, so a comparison of texts alone would miss the change.
    labels.apply({ { notes[0], first } });
    EXPECT_TRUE(NumberingPass::relabel_story(styled, context, labels, StoryKind::Footnote, {}));
    // The body still reads 1 and 2 after all the relabelling, so the notes' counts did not reach
    // it.
    EXPECT_EQ(story_labels(labels, document.document.body.children), (Labels { "1.|", "2.|" }));
}

TEST(Numbering, ANumberedHeaderParagraphShowsItsLabel)
{
    // The relationship id in the header reference has to match the key under which the header's
    // content is given below.
    auto parts = list(level(0, "(%1)"), quarvel::rendering::test::run_paragraph("body") +
        "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/></w:sectPr></w:pPr></w:p>");
    parts.headers = { { "rIdHeader", numbered(1, 0, "Draft") } };
    auto const stages = quarvel::rendering::test::frame_document(parts);
    // The first section is taken without a check on the next line, so an empty list has to end the
    // test here.
    ASSERT_FALSE(stages.framed.sections.empty());
    auto const& header = stages.framed.sections.front().header(HeaderFooterKind::Default);
    // The header is dereferenced just below, so a missing one must stop the test.
    ASSERT_TRUE(header);
    auto const paragraphs = quarvel::rendering::test::paragraphs_of(*header);
    ASSERT_EQ(paragraphs.size(), 1u);
    // The label stands in front of the paragraph's own text together with the tab that is its
    // default suffix.
    EXPECT_EQ(quarvel::rendering::test::paragraph_text(*paragraphs.front()), "(1)\tDraft");
}

TEST(Numbering, LabelStyleAndSymbolBullet)
{
    // The level's text is a private use character of the symbol font, and its run properties set a
    // font and a colour but neither size nor weight. Those are set on the paragraph mark, so the
    // checks can tell which source each property came from.
    auto parts = list("<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"\xEF\x82\xB7\"/>"
                      "<w:rPr><w:rFonts w:ascii=\"Symbol\" w:hAnsi=\"Symbol\"/><w:color w:val=\"00FF00\"/></w:rPr></w:lvl>",
        "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr><w:rPr><w:sz w:val=\"32\"/><w:b/></w:rPr></w:pPr></w:p>");
    LayoutContext context = quarvel::rendering::test::builtin_font_context();
    Styled styled = StylePass::apply(quarvel::rendering::test::open_package(parts));
    auto labels = NumberingPass::labels(styled, context);
    ASSERT_EQ(labels.size(), 1u);
    RunStyle const label = only_label(labels);
    // The character is mapped to the Unicode bullet, and the tab suffix follows it as with any
    // numbered label.
    EXPECT_EQ(label.text, "\u2022\t");
    EXPECT_EQ(label.font_family, FontFamily::symbol());
    EXPECT_EQ(label.color, reference_color); // the level's colour is not used
    EXPECT_EQ(label.glyph_kind, 2);
    // w:sz counts half points, so 32 means 16 points, and 16 divided by 0.8 gives the 20 expected.
    EXPECT_FLOAT_EQ(label.font_size, 16.0f / 0.8f); // from the paragraph mark
    // The level says nothing about weight, so bold can only have come from the paragraph mark.
    EXPECT_TRUE(label.bold);
}

TEST(Numbering, FormatListNumber)
{
    using docx::ST_NumberFormat;
    struct Case {
        uint64_t number;
        std::optional<ST_NumberFormat> format;
        char const* text;
    };
    // Letters repeat once more after each full alphabet: 26 is "Z", 27 is "AA", 52 is "ZZ" and 53
    // is "AAA". The last number written this way is 780, thirty letters long, so 781 comes out in
    // decimal, as does 0. The zero-padded format fills up to two digits, which makes 0 "00". No
    // format, or one that is not supported, such as Chicago, gives decimal, and None gives an
    // empty text.
    Case const cases[] = {
        { 1, ST_NumberFormat::UpperLetter, "A" }, { 26, ST_NumberFormat::UpperLetter, "Z" }, { 27, ST_NumberFormat::UpperLetter, "AA" },
        { 52, ST_NumberFormat::UpperLetter, "ZZ" }, { 53, ST_NumberFormat::UpperLetter, "AAA" }, { 28, ST_NumberFormat::LowerLetter, "bb" },
        { 781, ST_NumberFormat::LowerLetter, "781" }, { 0, ST_NumberFormat::UpperLetter, "0" },
        { 1994, ST_NumberFormat::UpperRoman, "MCMXCIV" }, { 14, ST_NumberFormat::LowerRoman, "xiv" }, { 3, ST_NumberFormat::DecimalZero, "03" },
        { 0, ST_NumberFormat::DecimalZero, "00" }, { 12, std::nullopt, "12" }, { 7, ST_NumberFormat::Chicago, "7" }, { 5, ST_NumberFormat::None, "" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(format_list_number(c.number, c.format), c.text) << c.number;
}

TEST(SymbolEncoding, PrivateUseCharactersOfTheSymbolFont)
{
    struct Case {
        char32_t character;
        std::optional<char32_t> mapped;
    };
    // The characters just outside the range, 0xF01F and 0xF0FF, and an ordinary letter have no
    // mapping, and neither do some codes inside the range, such as 0xF07F. A mapped value may
    // itself be a private use character: 0xF0FE becomes 0xF8FE.
    Case const cases[] = {
        { 0xF0B7, 0x2022 }, { 0xF0A7, 0x2663 }, { 0xF0D8, 0x00AC }, { 0xF061, 0x03B1 }, { 0xF020, 0x0020 }, { 0xF0FE, 0xF8FE },
        { 0xF0D2, 0xF6DA }, { 0xF0E0, 0x25CA }, { 0xF07F, std::nullopt }, { 0xF09F, std::nullopt }, { 0xF0F0, std::nullopt },
        { 0xF01F, std::nullopt }, { 0xF0FF, std::nullopt }, { 0x0041, std::nullopt },
    };
    // The cast makes the code print as a number, in hexadecimal, when a case fails.
    for (auto const& c : cases)
        EXPECT_EQ(symbol_to_unicode(c.character), c.mapped) << std::hex << uint32_t(c.character);
    // A character without a mapping stays in the text as it was, as do ordinary letters.
    EXPECT_EQ(map_symbol_text("a\uF0B7b\uF0F0"), "a\u2022b\uF0F0");
    // The byte 0xff can never occur in UTF-8. It has to pass through unchanged and must not keep
    // the character after it from being mapped.
    EXPECT_EQ(map_symbol_text(std::string("\xff\xef\x82\xb7", 4)), std::string("\xff\xe2\x80\xa2", 4));
}

// Batches of changes (labels set at the end, in the middle and on labels there, taken off,
// two changes of one id in a batch) leave the labels a map of whole styles would hold, each
// found by its id with its own text and look.
TEST(ListLabels, ChangesInBatchesLeaveWhatAMapOfTheLabelsHolds)
{
    // The seed is fixed, so each run makes the same changes and a failure can be repeated.
    std::mt19937 random(7);
    ListLabels labels;
    std::map<docx::BlockId, RunStyle> expected;
    // Ids below 1000 are drawn at random and land among the labels already held, while new ids
    // count up from 1000 and so go to the end.
    docx::BlockId next_new = 1000;
    for (int batch = 0; batch < 60; ++batch) {
        std::vector<ListLabels::Change> changes;
        // The batch is moved into the container, so a second copy of the changes is kept to bring
        // the map up to date.
        std::vector<std::pair<docx::BlockId, std::optional<RunStyle>>> applied;
        int const count = 1 + static_cast<int>(random() % 200);
        for (int k = 0; k < count; ++k) {
            // Of the four outcomes, 0 sets a label on a new id, 1 and 2 set one on a random id,
            // and 3 takes off the label of a random id, which may not have one.
            unsigned const what = random() % 4;
            docx::BlockId id = 0;
            if (what == 0)
                id = next_new++;
            else
                id = static_cast<docx::BlockId>(random() % next_new);
            std::optional<RunStyle> label;
            // Batch and position make each text unique, so a label that ended up under the wrong
            // id would show. Each fifth text is 40 characters longer, which mixes long texts with
            // short ones.
            if (what != 3)
                label = label_with_look(std::to_string(batch) + "." + std::to_string(k) + (k % 5 == 0 ? std::string(40, 'x') : std::string()), static_cast<int>(random() % 5));
            changes.push_back({ id, label });
            applied.emplace_back(id, std::move(label));
        }
        labels.apply(std::move(changes));
        // The map takes the changes one by one in their order, so the last change of an id wins.
        // The container has to give the same result from the whole batch.
        for (auto& [id, label] : applied) {
            if (label)
                expected.insert_or_assign(id, std::move(*label));
            else
                expected.erase(id);
        }
        // Later batches build on this one, so the test stops at the first difference and names the
        // batch.
        ASSERT_EQ(labels.size(), expected.size()) << batch;
        ASSERT_EQ(labels_as_map(labels), expected) << batch;
    }
    // All ids handed out or drawn so far are looked up, including those without a label, so a
    // wrong hit is noticed as well as a missing one.
    for (docx::BlockId id = 0; id < next_new; ++id) {
        auto const found = labels.find(id);
        auto const wanted = expected.find(id);
        // Once this holds, a label that was found also has an entry in the map, so the iterator
        // can be dereferenced below.
        ASSERT_EQ(found.has_value(), wanted != expected.end()) << id;
        if (!found)
            continue;
        EXPECT_EQ(found->text, wanted->second.text);
        // The text is kept beside the look and not in it, which lets labels with different texts
        // have equal looks.
        EXPECT_TRUE(found->look.text.empty());
        // The comparison works on a copy that can be changed, so the check after it can tell
        // whether the style came back with its text.
        RunStyle style = wanted->second;
        EXPECT_TRUE(found->is(style)) << id;
        EXPECT_EQ(style, wanted->second) << "the style compared is given back whole";
        // The text stays the same here, so the label must tell the two styles apart by their look.
        style.bold = !style.bold;
        EXPECT_FALSE(found->is(style)) << id;
    }
    // Equal labels compare equal however their looks were pooled.
    ListLabels copy;
    std::vector<ListLabels::Change> all;
    // The labels go in with falling ids and in a single batch, so the copy meets the looks in
    // another order than the first container did.
    for (auto it = expected.rbegin(); it != expected.rend(); ++it)
        all.push_back({ it->first, it->second });
    copy.apply(std::move(all));
    EXPECT_EQ(copy, labels);
    // Taking off a single label is enough to make the two differ. The map must not be empty here,
    // since its first entry is read.
    copy.apply({ { expected.begin()->first, std::nullopt } });
    EXPECT_FALSE(copy == labels);
}
