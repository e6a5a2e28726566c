#include "quarvel/uis/modals/ParagraphFields.h"

#include "docx/core/PartReader.h"

#include <gtest/gtest.h>

#include <string>

namespace quarvel::app {

namespace {

docx::PPr ppr(std::string_view children)
{
    return docx::parse_fixed<docx::PPr>(
        "<w:pPr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">" + std::string(children) + "</w:pPr>");
}

// The children as written, without the namespace declaration.
std::string written(docx::PPr const& properties)
{
    std::string xml;
    for (auto const& child : properties.children)
        xml += docx::write_element_to_string(child);
    return xml;
}

}

TEST(ParagraphFields, LineSpacingKindFromRuleAndLine)
{
    struct Case {
        char const* spacing;
        bool multiple_picked;
        LineSpacingKind kind;
    };
    Case const cases[] = {
        // The rule's default is auto, and a line's default single.
        { "", false, LineSpacingKind::Single },
        { "<w:spacing w:before=\"240\"/>", false, LineSpacingKind::Single },
        { "<w:spacing w:before=\"0\" w:after=\"240\"/>", false, LineSpacingKind::Single },
        { "<w:spacing w:line=\"240\"/>", false, LineSpacingKind::Single },
        { "<w:spacing w:line=\"480\"/>", false, LineSpacingKind::Double },
        { "<w:spacing w:line=\"276\"/>", false, LineSpacingKind::Multiple },
        { "<w:spacing w:line=\"276\" w:lineRule=\"bogus\"/>", false, LineSpacingKind::Multiple },
        { "<w:spacing w:line=\"240\" w:lineRule=\"auto\"/>", false, LineSpacingKind::Single },
        { "<w:spacing w:line=\"360\" w:lineRule=\"auto\"/>", false, LineSpacingKind::OnePointFive },
        { "<w:spacing w:line=\"480\" w:lineRule=\"auto\"/>", false, LineSpacingKind::Double },
        { "<w:spacing w:line=\"276\" w:lineRule=\"auto\"/>", false, LineSpacingKind::Multiple },
        { "<w:spacing w:lineRule=\"auto\"/>", false, LineSpacingKind::Single },
        { "<w:spacing w:line=\"480\" w:lineRule=\"auto\"/>", true, LineSpacingKind::Multiple },
        { "<w:spacing w:line=\"300\" w:lineRule=\"atLeast\"/>", false, LineSpacingKind::AtLeast },
        { "<w:spacing w:line=\"240\" w:lineRule=\"exact\"/>", false, LineSpacingKind::Exactly },
    };
    for (auto const& c : cases) {
        auto properties = ppr(c.spacing);
        EXPECT_EQ(line_spacing_kind(properties.spacing(), c.multiple_picked), c.kind) << c.spacing;
    }
}

// What the dialog shows for a paragraph's w:spacing and w:ind, field by field.
TEST(ParagraphFields, ShownValuesOfSpacingAndIndentation)
{
    struct Case {
        char const* properties;
        char const* before;
        char const* after;
        LineSpacingKind kind;
        char const* at;
        char const* left;
        char const* right;
        SpecialIndentKind special;
        char const* by;
    };
    // Before, after, left and right a paragraph lacks show 0, as they lay out.
    Case const cases[] = {
        { "", "0", "0", LineSpacingKind::Single, "", "0", "0", SpecialIndentKind::None, "" },
        { "<w:spacing w:before=\"0\" w:after=\"240\"/>", "0", "12", LineSpacingKind::Single, "", "0", "0", SpecialIndentKind::None, "" },
        { "<w:spacing w:after=\"160\" w:line=\"259\" w:lineRule=\"auto\"/>", "0", "8", LineSpacingKind::Multiple, "1.08", "0", "0", SpecialIndentKind::None, "" },
        { "<w:spacing w:after=\"120\" w:line=\"360\"/>", "0", "6", LineSpacingKind::OnePointFive, "", "0", "0", SpecialIndentKind::None, "" },
        { "<w:spacing w:line=\"280\" w:lineRule=\"exact\"/>", "0", "0", LineSpacingKind::Exactly, "14", "0", "0", SpecialIndentKind::None, "" },
        { "<w:spacing w:before=\"120\" w:line=\"300\" w:lineRule=\"atLeast\"/>", "6", "0", LineSpacingKind::AtLeast, "15", "0", "0", SpecialIndentKind::None, "" },
        { "<w:ind w:left=\"720\" w:hanging=\"360\"/>", "0", "0", LineSpacingKind::Single, "", "36", "0", SpecialIndentKind::Hanging, "18" },
        { "<w:ind w:left=\"1440\" w:right=\"-200\" w:firstLine=\"720\"/>", "0", "0", LineSpacingKind::Single, "", "72", "-10", SpecialIndentKind::FirstLine, "36" },
        { "<w:spacing w:before=\"240\" w:after=\"0\" w:line=\"480\" w:lineRule=\"auto\"/><w:ind w:left=\"0\"/>", "12", "0", LineSpacingKind::Double, "", "0", "0",
            SpecialIndentKind::None, "" },
    };
    for (auto const& c : cases) {
        auto const properties = ppr(c.properties);
        EXPECT_EQ(number_slot_text(properties, NumberSlot::SpacingBefore, false), c.before) << c.properties;
        EXPECT_EQ(number_slot_text(properties, NumberSlot::SpacingAfter, false), c.after) << c.properties;
        EXPECT_EQ(line_spacing_kind(properties.spacing(), false), c.kind) << c.properties;
        EXPECT_EQ(number_slot_text(properties, NumberSlot::LineSpacingAt, false), c.at) << c.properties;
        EXPECT_EQ(number_slot_text(properties, NumberSlot::IndentLeft, false), c.left) << c.properties;
        EXPECT_EQ(number_slot_text(properties, NumberSlot::IndentRight, false), c.right) << c.properties;
        EXPECT_EQ(special_indent_kind(properties.ind()), c.special) << c.properties;
        EXPECT_EQ(number_slot_text(properties, NumberSlot::SpecialIndentBy, false), c.by) << c.properties;
    }
}

TEST(ParagraphFields, AtShowsLinesOrPoints)
{
    auto multiple = ppr("<w:spacing w:line=\"276\" w:lineRule=\"auto\"/>");
    auto at = line_spacing_at(multiple.spacing(), LineSpacingKind::Multiple);
    EXPECT_EQ(at.unit, AtValue::Unit::Lines);
    EXPECT_EQ(at.value, 276);
    EXPECT_EQ(line_spacing_at(multiple.spacing(), LineSpacingKind::Double).unit, AtValue::Unit::None);
    auto none = line_spacing_at(nullptr, LineSpacingKind::Exactly);
    EXPECT_EQ(none.unit, AtValue::Unit::Twips);
    EXPECT_EQ(none.value, 0);
}

TEST(ParagraphFields, SpecialIndentAndAlignmentKinds)
{
    struct IndentCase {
        char const* ind;
        SpecialIndentKind kind;
    };
    IndentCase const indents[] = {
        { "", SpecialIndentKind::None },
        { "<w:ind w:left=\"720\"/>", SpecialIndentKind::None },
        { "<w:ind w:firstLine=\"100\" w:hanging=\"200\"/>", SpecialIndentKind::FirstLine },
        { "<w:ind w:hanging=\"200\"/>", SpecialIndentKind::Hanging },
        { "<w:ind w:firstLine=\"0\"/>", SpecialIndentKind::FirstLine },
    };
    for (auto const& c : indents)
        EXPECT_EQ(special_indent_kind(ppr(c.ind).ind()), c.kind) << c.ind;

    struct AlignmentCase {
        char const* jc;
        AlignmentKind kind;
    };
    AlignmentCase const alignments[] = {
        { "", AlignmentKind::Left },
        { "<w:jc w:val=\"start\"/>", AlignmentKind::Start },
        { "<w:jc w:val=\"center\"/>", AlignmentKind::Centered },
        { "<w:jc w:val=\"end\"/>", AlignmentKind::End },
        { "<w:jc w:val=\"both\"/>", AlignmentKind::Justified },
        { "<w:jc w:val=\"distribute\"/>", AlignmentKind::Distribute },
        { "<w:jc w:val=\"right\"/>", AlignmentKind::Right },
        { "<w:jc w:val=\"thaiDistribute\"/>", AlignmentKind::Left },
        { "<w:jc w:val=\"numTab\"/>", AlignmentKind::Left },
        { "<w:jc w:val=\"sideways\"/>", AlignmentKind::Left },
    };
    for (auto const& c : alignments)
        EXPECT_EQ(alignment_kind(ppr(c.jc)), c.kind) << c.jc;
    EXPECT_EQ(alignment_kind_label(AlignmentKind::Distribute).text, "distribute");
    EXPECT_FALSE(alignment_kind_label(AlignmentKind::Distribute).translated);
    EXPECT_TRUE(alignment_kind_label(AlignmentKind::Left).translated);
}

TEST(ParagraphFields, EditsWriteOnlyTheirValue)
{
    struct Case {
        char const* before;
        void (*edit)(docx::PPr&);
        char const* after;
    };
    Case const cases[] = {
        { "", [](docx::PPr& p) { set_spacing_before(p, 240); }, "<w:spacing w:before=\"240\" />" },
        { "<w:spacing w:before=\"240\" w:after=\"120\"/>", [](docx::PPr& p) { set_spacing_before(p, std::nullopt); }, "<w:spacing w:after=\"120\" />" },
        { "<w:spacing w:before=\"240\" w:after=\"120\"/>", [](docx::PPr& p) { set_spacing_after(p, std::nullopt); }, "<w:spacing w:before=\"240\" />" },
        { "", [](docx::PPr& p) { set_indent_left(p, -60); }, "<w:ind w:left=\"-60\" />" },
        { "<w:ind w:left=\"720\" w:right=\"10\"/>", [](docx::PPr& p) { set_indent_right(p, std::nullopt); }, "<w:ind w:left=\"720\" />" },
        { "<w:ind w:left=\"720\" w:firstLine=\"100\" w:hanging=\"200\"/>", [](docx::PPr& p) { set_special_indent(p, SpecialIndentKind::Hanging, 200); },
            "<w:ind w:left=\"720\" w:hanging=\"200\" />" },
        { "<w:ind w:hanging=\"200\"/>", [](docx::PPr& p) { set_special_indent(p, SpecialIndentKind::None, 0); }, "<w:ind />" },
        { "", [](docx::PPr& p) { choose_line_spacing(p, LineSpacingKind::Double); }, "<w:spacing w:line=\"480\" w:lineRule=\"auto\" />" },
        // Exactly never starts at 0, which would hide the text: 12 points, or the line in points there was.
        { "<w:spacing w:line=\"480\" w:lineRule=\"auto\"/>", [](docx::PPr& p) { choose_line_spacing(p, LineSpacingKind::Exactly); },
            "<w:spacing w:line=\"240\" w:lineRule=\"exact\" />" },
        { "<w:spacing w:line=\"300\" w:lineRule=\"atLeast\"/>", [](docx::PPr& p) { choose_line_spacing(p, LineSpacingKind::Exactly); },
            "<w:spacing w:line=\"300\" w:lineRule=\"exact\" />" },
        { "<w:spacing w:line=\"276\" w:lineRule=\"auto\"/>", [](docx::PPr& p) { choose_line_spacing(p, LineSpacingKind::Multiple); },
            "<w:spacing w:line=\"276\" w:lineRule=\"auto\" />" },
        { "<w:spacing w:after=\"0\" w:line=\"300\" w:lineRule=\"exact\"/>", [](docx::PPr& p) { choose_line_spacing(p, LineSpacingKind::Multiple); },
            "<w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\" />" },
        { "", [](docx::PPr& p) { EXPECT_TRUE(set_line_spacing_at(p, LineSpacingKind::Multiple, 276)); }, "<w:spacing w:line=\"276\" w:lineRule=\"auto\" />" },
        { "<w:spacing w:line=\"240\" w:lineRule=\"exact\"/>", [](docx::PPr& p) { EXPECT_FALSE(set_line_spacing_at(p, LineSpacingKind::Exactly, 0)); },
            "<w:spacing w:line=\"240\" w:lineRule=\"exact\" />" },
        { "", [](docx::PPr& p) { EXPECT_TRUE(set_line_spacing_at(p, LineSpacingKind::AtLeast, 0)); }, "<w:spacing w:line=\"0\" w:lineRule=\"atLeast\" />" },
        { "", [](docx::PPr& p) { EXPECT_FALSE(set_line_spacing_at(p, LineSpacingKind::Double, 480)); }, "" },
        { "<w:jc w:val=\"distribute\"/>", [](docx::PPr& p) { set_alignment(p, AlignmentKind::Left); }, "<w:jc w:val=\"left\" />" },
        { "", [](docx::PPr& p) { set_style(p, "Heading1"); }, "<w:pStyle w:val=\"Heading1\" />" },
        { "", [](docx::PPr& p) { set_toggle(p, docx::Kind::WidowControl, false); }, "<w:widowControl w:val=\"off\" />" },
        { "", [](docx::PPr& p) { set_toggle(p, docx::Kind::ContextualSpacing, true); }, "<w:contextualSpacing w:val=\"on\" />" },
    };
    for (auto const& c : cases) {
        auto properties = ppr(c.before);
        c.edit(properties);
        EXPECT_EQ(written(properties), c.after) << c.before;
    }
}

TEST(ParagraphFields, WidowControlShowsCheckedWhenAbsent)
{
    auto empty = ppr("");
    EXPECT_TRUE(toggle_checked(empty, docx::Kind::WidowControl));
    EXPECT_FALSE(toggle_checked(empty, docx::Kind::KeepNext));
    EXPECT_FALSE(toggle_checked(ppr("<w:widowControl w:val=\"0\"/>"), docx::Kind::WidowControl));
    EXPECT_TRUE(toggle_checked(ppr("<w:keepNext/>"), docx::Kind::KeepNext));
    EXPECT_FALSE(toggle_checked(ppr("<w:contextualSpacing w:val=\"false\"/>"), docx::Kind::ContextualSpacing));
}

}

namespace quarvel::app {

TEST(ParagraphFields, NumberFieldsShowAndReadTheirValues)
{
    struct Case {
        char const* before;
        NumberSlot slot;
        bool multiple_picked;
        char const* shown;
        char const* typed;
        char const* after; // nullptr: nothing changed
    };
    Case const cases[] = {
        { "", NumberSlot::SpacingBefore, false, "0", "12", "<w:spacing w:before=\"240\" />" },
        // The 0 an absent value shows is no value: emptied, nothing changes.
        { "", NumberSlot::SpacingBefore, false, "0", "", nullptr },
        { "<w:spacing w:before=\"1134\"/>", NumberSlot::SpacingBefore, false, "56.7", "56.7", nullptr },
        { "<w:spacing w:before=\"240\"/>", NumberSlot::SpacingBefore, false, "12", "12.52", "<w:spacing w:before=\"250\" />" },
        { "<w:spacing w:before=\"240\" w:after=\"60\"/>", NumberSlot::SpacingBefore, false, "12", "", "<w:spacing w:after=\"60\" />" },
        { "<w:spacing w:before=\"240\"/>", NumberSlot::SpacingBefore, false, "12", "-3", nullptr },
        { "<w:spacing w:before=\"240\"/>", NumberSlot::SpacingBefore, false, "12", "12pt", nullptr },
        { "<w:spacing w:after=\"250\"/>", NumberSlot::SpacingAfter, false, "12.5", "+4", "<w:spacing w:after=\"80\" />" },
        { "", NumberSlot::SpacingAfter, false, "0", "99999999999", nullptr },
        { "", NumberSlot::IndentLeft, false, "0", "-3", "<w:ind w:left=\"-60\" />" },
        { "<w:ind w:left=\"720\" w:right=\"20\"/>", NumberSlot::IndentRight, false, "1", "", "<w:ind w:left=\"720\" />" },
        { "<w:ind w:left=\"720\"/>", NumberSlot::IndentLeft, false, "36", "abc", nullptr },
        { "<w:ind w:firstLine=\"100\" w:hanging=\"200\"/>", NumberSlot::SpecialIndentBy, false, "5", "10", "<w:ind w:firstLine=\"200\" />" },
        { "<w:ind w:hanging=\"200\"/>", NumberSlot::SpecialIndentBy, false, "10", "", "<w:ind w:hanging=\"0\" />" },
        { "<w:ind w:hanging=\"200\"/>", NumberSlot::SpecialIndentBy, false, "10", "1.", "<w:ind w:hanging=\"20\" />" },
        { "<w:ind w:hanging=\"200\"/>", NumberSlot::SpecialIndentBy, false, "10", "x", nullptr },
        { "<w:ind w:left=\"10\"/>", NumberSlot::SpecialIndentBy, false, "", "4", nullptr },
        // Multiple stores round(lines x 240): 1.15 is 276, not 260.
        { "<w:spacing w:line=\"240\" w:lineRule=\"auto\"/>", NumberSlot::LineSpacingAt, true, "1", "1.15", "<w:spacing w:line=\"276\" w:lineRule=\"auto\" />" },
        { "<w:spacing w:line=\"276\" w:lineRule=\"auto\"/>", NumberSlot::LineSpacingAt, false, "1.15", "2", "<w:spacing w:line=\"480\" w:lineRule=\"auto\" />" },
        { "<w:spacing w:line=\"480\" w:lineRule=\"auto\"/>", NumberSlot::LineSpacingAt, false, "", "3", nullptr },
        // Unreadable or emptied At leaves the line: an exact line of 0 would hide the paragraph.
        { "<w:spacing w:line=\"300\" w:lineRule=\"exact\"/>", NumberSlot::LineSpacingAt, false, "15", "abc", nullptr },
        { "<w:spacing w:line=\"300\" w:lineRule=\"exact\"/>", NumberSlot::LineSpacingAt, false, "15", "", nullptr },
        { "<w:spacing w:line=\"300\" w:lineRule=\"exact\"/>", NumberSlot::LineSpacingAt, false, "15", "0", nullptr },
        { "<w:spacing w:line=\"300\" w:lineRule=\"exact\"/>", NumberSlot::LineSpacingAt, false, "15", "18.5", "<w:spacing w:line=\"370\" w:lineRule=\"exact\" />" },
        { "<w:spacing w:line=\"300\" w:lineRule=\"atLeast\"/>", NumberSlot::LineSpacingAt, false, "15", "0", "<w:spacing w:line=\"0\" w:lineRule=\"atLeast\" />" },
        // Single: no At to type in.
        { "", NumberSlot::LineSpacingAt, false, "", "12", nullptr },
        { "<w:spacing w:line=\"276\"/>", NumberSlot::LineSpacingAt, false, "1.15", "2", "<w:spacing w:line=\"480\" w:lineRule=\"auto\" />" },
        { "<w:spacing w:line=\"300\" w:lineRule=\"exact\"/>", NumberSlot::LineSpacingAt, false, "15", "12", "<w:spacing w:line=\"240\" w:lineRule=\"exact\" />" },
    };
    for (auto const& c : cases) {
        auto properties = ppr(c.before);
        EXPECT_EQ(number_slot_text(properties, c.slot, c.multiple_picked), c.shown) << c.before;
        std::string const unchanged = written(properties);
        bool const changed = type_number_slot(properties, c.slot, c.typed, c.multiple_picked);
        EXPECT_EQ(changed, c.after != nullptr) << c.before << " typed " << c.typed;
        EXPECT_EQ(written(properties), c.after ? c.after : unchanged) << c.before << " typed " << c.typed;
    }
}

}
