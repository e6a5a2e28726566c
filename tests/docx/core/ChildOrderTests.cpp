/*
 * Lists of child elements are tested for their required order and for repeated properties by two
 * routes. The first parses children one by one, asks SettledCheck about the list and then lets
 * order_read_children repair it; the second parses a whole parent and looks at the children that
 * come out. Both compare lists by element name, so the rules that differ between parents show up
 * as different name sequences.
 */
#include "docx/core/ChildOrder.h"
#include "docx/core/PartReader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using namespace quarvel::docx;

namespace {

struct SettledCase {
    Kind parent;
    std::vector<std::string_view> children;
    bool settled;
};

// The check remembers the children it has been given, so each list needs a fresh one. It stops at
// the first child refused: in b, w14:x, b that is the third, although its neighbour is no repeat.
bool is_settled_by_check(Kind parent, ElementList const& children)
{
    ChildOrder::SettledCheck check(ChildOrder::of(parent));
    for (auto const& child : children) {
        if (!check.add(child))
            return false;
    }
    return true;
}

// Repeats stay visible in the joined names, but attributes do not.
std::string names_of(ElementList const& children)
{
    std::string names;
    for (auto const& child : children) {
        names += element_name(child);
        names += ' ';
    }
    return names;
}

}

TEST(ChildOrder, SettledCheckFindsChildrenOutOfOrderAndRepeatedProperties)
{
    // The w:lang rows show that place and repetition are separate rules: two in a row are settled,
    // yet one before w:b is not.
    std::vector<SettledCase> const cases {
        { Kind::RPr, { "<w:b/>", "<w:sz w:val=\"2\"/>", "<w:szCs w:val=\"2\"/>" }, true },
        { Kind::RPr, { "<w:sz w:val=\"2\"/>", "<w:b/>" }, false },
        // A property list holds a property once, whatever comes between.
        { Kind::RPr, { "<w:b/>", "<w:b/>" }, false },
        { Kind::RPr, { "<w:b/>", "<w14:x/>", "<w:b/>" }, false },
        { Kind::RPr, { "<w:rFonts/>", "<w:b/>", "<w:rFonts/>" }, false },
        { Kind::RPr, { "<w:b/>", "<w:bCs/>", "<w:i/>", "<w:i/>" }, false },
        { Kind::PPr, { "<w:pStyle/>", "<w:pStyle/>" }, false },
        { Kind::PPr, { "<w:pStyle/>", "<w:keepNext/>", "<w:pStyle/>" }, false },
        // Unplaced children stay where they stand; elements the model lacks may repeat.
        { Kind::RPr, { "<w:b/>", "<w14:x/>", "<w14:x/>", "<w:sz w:val=\"2\"/>" }, true },
        { Kind::RPr, { "<w:b/>", "<w:lang/>", "<w:lang/>" }, true },
        { Kind::RPr, { "<w:lang/>", "<w:b/>" }, false },
        // Another list keeps every child as it came, in order.
        { Kind::TcPr, { "<w:tcW/>", "<w:tcW/>", "<w:vAlign/>" }, true },
        { Kind::TcPr, { "<w:vAlign/>", "<w:tcW/>" }, false },
        { Kind::PPr, { "<w:jc/>", "<w:jc/>" }, false },
        { Kind::PPr, { "<w:ind/>", "<w:jc/>", "<w:rPr/>" }, true },
    };
    for (auto const& c : cases) {
        ElementList children;
        // Parsed one at a time, because reading them inside their parent would already put them in
        // order.
        for (auto xml : c.children)
            children.push_back(parse_fixed_element(xml));
        SCOPED_TRACE(testing::Message() << kind_xml_name(c.parent) << ": " << names_of(children));
        EXPECT_EQ(is_settled_by_check(c.parent, children), c.settled);

        // A settled list is left as it is; any other is put in order or loses a repeat.
        std::string before = names_of(children);
        size_t size = children.size();
        // The list is changed in place, so its names and size are taken first. Here an unsettled
        // list only has to change somehow; the next test pins down the exact outcome.
        order_read_children(c.parent, children);
        if (c.settled)
            EXPECT_EQ(names_of(children), before);
        else
            EXPECT_TRUE(names_of(children) != before || children.size() != size);
    }
}

TEST(ChildOrder, ListsReadOutOfOrderOrWithRepeatsComeOutSettled)
{
    // Read through the element reader, which checks the order as it reads.
    struct ReadCase {
        std::string_view xml;
        std::string_view names;
    };
    // Only names are compared, so the third case shows that one w:b is left in first place, not
    // which of the two it is.
    std::vector<ReadCase> const cases {
        { "<w:rPr><w:b/><w:i/><w:sz w:val=\"2\"/></w:rPr>", "w:b w:i w:sz " },
        { "<w:rPr><w:sz w:val=\"2\"/><w:b/></w:rPr>", "w:b w:sz " },
        { "<w:rPr><w:b/><w:i/><w:b w:val=\"0\"/></w:rPr>", "w:b w:i " },
        { "<w:pPr><w:pStyle w:val=\"A\"/><w:pStyle w:val=\"B\"/></w:pPr>", "w:pStyle " },
        { "<w:tcPr><w:tcW/><w:tcW/></w:tcPr>", "w:tcW w:tcW " },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.xml);
        Element element = parse_fixed_element(c.xml);
        auto children = element.children();
        ASSERT_TRUE(children);
        std::string names;
        for (auto const& child : *children) {
            names += element_name(child);
            names += ' ';
        }
        EXPECT_EQ(names, c.names);
    }
}
