#include "ReadHelpers.h"

#include "docx/core/BlockId.h"
#include "docx/core/Descendants.h"
#include "docx/core/GenericElement.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/paragraph/P.h"
#include "docx/parts/ContentTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>
#include <span>

using namespace quarvel::docx;
using quarvel::docx::test::read;

namespace {

std::string walk(std::span<Element const> list)
{
    std::string steps;
    Descendants walk(list);
    while (auto step = walk.next()) {
        switch (step->type) {
        case WalkStep::Type::Visit:
            steps += step->element->generic() ? step->element->generic()->name.view() : kind_xml_name(step->element->kind());
            steps += ' ';
            break;
        case WalkStep::Type::Descend:
            steps += "( ";
            break;
        case WalkStep::Type::Ascend:
            steps += ") ";
            break;
        }
    }
    EXPECT_FALSE(walk.next());
    return steps;
}

}

TEST(Element, ChildrenByKind)
{
    auto result = read("<w:body><w:p/><w:t>x</w:t><w:document/></w:body>");
    ASSERT_TRUE(result.root);
    auto children = *result.root->children();
    ASSERT_EQ(children.size(), 3u);
    ASSERT_TRUE(children[0].children());
    EXPECT_TRUE(children[0].children()->empty());
    EXPECT_FALSE(children[1].children());
    EXPECT_FALSE(children[2].children());
    EXPECT_FALSE(const_cast<Element&>(children[1]).children_mut());
}

TEST(Element, WalkVisitsBeforeSubtreeAndBracketsChildLists)
{
    auto result = read("<x:root><x:a><x:b/><x:i/></x:a><w:t/><x:empty/><x:c><x:d><x:e/></x:d></x:c></x:root>");
    ASSERT_TRUE(result.root);
    EXPECT_EQ(walk(*result.root->children()), "x:a ( x:b ( ) x:i ( ) ) w:t x:empty ( ) x:c ( x:d ( x:e ( ) ) ) ");
    EXPECT_EQ(walk({}), "");
}

TEST(Element, CloneIsDeepAndKeepsOrderAndText)
{
    auto result = read("<x:a z=\"1\" b=\"2\">one<x:b>two</x:b>three</x:a>");
    ASSERT_TRUE(result.root);
    Element copy = result.root->clone();
    EXPECT_EQ(write_element_to_string(copy), result.written());
    copy.generic()->children[0].generic()->set_text("changed");
    EXPECT_EQ(result.root->generic()->children[0].generic()->joined_text(), "two");
    EXPECT_EQ(copy.generic()->attributes, result.root->generic()->attributes);
}

TEST(Element, AsChecksTheKind)
{
    auto result = read("<x:p/>");
    ASSERT_TRUE(result.root);
    EXPECT_TRUE(result.root->as<GenericElement>());
    EXPECT_FALSE(result.root->as<P>());
    EXPECT_TRUE(result.root->generic());
    auto types = read("<Types/>");
    ASSERT_TRUE(types.root);
    EXPECT_TRUE(types.root->as<Types>());
    EXPECT_FALSE(types.root->as<GenericElement>());
    EXPECT_FALSE(types.root->generic());
}

TEST(BlockId, CounterStartsAt666AndCounts)
{
    // ctest runs each test in a process of its own, where this is the first id drawn.
    BlockId first = next_block_id();
    if (::testing::UnitTest::GetInstance()->test_to_run_count() == 1) {
        EXPECT_EQ(first, 666u);
    }
    EXPECT_GE(first, 666u);
    EXPECT_EQ(next_block_id(), first + 1);
}

TEST(Element, ListsSortWithTheStandardAlgorithms)
{
    auto result = read("<x:r><x:c/><x:b/><x:a/><x:e/><x:d/><x:g/><x:f/><x:i/><x:h/><x:k/><x:j/><x:m/><x:l/><x:o/><x:n/><x:q/><x:p/><x:s/></x:r>");
    ASSERT_TRUE(result.root);
    auto& children = result.root->generic()->children;
    std::stable_sort(children.begin(), children.end(), [](Element const& a, Element const& b) { return a.generic()->name < b.generic()->name; });
    EXPECT_EQ(result.written(), "<x:r><x:a /><x:b /><x:c /><x:d /><x:e /><x:f /><x:g /><x:h /><x:i /><x:j /><x:k /><x:l /><x:m /><x:n /><x:o /><x:p /><x:q /><x:s /></x:r>");
}

TEST(Element, WalkReachesChildrenKeptByLeafKinds)
{
    // A numbering level and the settings are leaf kinds whose records keep their children.
    auto result = read("<w:numbering><w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
                       "<mc:AlternateContent><mc:Fallback><w:pict/></mc:Fallback></mc:AlternateContent></w:lvl></w:abstractNum></w:numbering>");
    ASSERT_TRUE(result.root);
    std::string steps = walk(*result.root->children());
    EXPECT_NE(steps.find("w:lvl ( w:start"), std::string::npos) << steps;
    EXPECT_NE(steps.find("mc:AlternateContent ( mc:Fallback ( w:pict ( ) ) )"), std::string::npos) << steps;
}

TEST(Element, DroppingAVeryDeepTreeDoesNotExhaustTheStack)
{
    // Far deeper than any reader makes, as an edit or an import could build it.
    Element root = Element::make<GenericElement>();
    Element* innermost = &root;
    for (int depth = 0; depth < 200000; ++depth) {
        innermost->children_mut()->push_back(Element::make<GenericElement>());
        innermost = &innermost->children_mut()->back();
    }
    root = Element::make<GenericElement>();
    EXPECT_TRUE(root.children()->empty());
}

TEST(Element, ListsMoveAndCopyOnlyWhenAskedTo)
{
    static_assert(!std::is_copy_constructible_v<Element>);
    static_assert(!std::is_copy_assignable_v<ElementList>);
    auto result = read("<x:a><x:b/><x:c>t</x:c></x:a>");
    ASSERT_TRUE(result.root);
    ElementList list;
    list.push_back(result.root->clone());
    ElementList copy = list.clone();
    ASSERT_EQ(copy.size(), 1u);
    EXPECT_NE(copy[0].record(), list[0].record());
    EXPECT_EQ(write_element_to_string(copy[0]), write_element_to_string(list[0]));
    ElementList moved = std::move(copy);
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(moved.size(), 1u);
    moved.insert(moved.begin(), Element::make<GenericElement>());
    moved.erase(moved.begin() + 1);
    EXPECT_EQ(moved.size(), 1u);
    EXPECT_EQ(erase_if(moved, [](Element const& element) { return element.is(Kind::GenericElement); }), 1u);
    EXPECT_TRUE(moved.empty());
}

// A list of one element copied in place holds it in its own bytes; every change gives what
// the same change of a list in a piece gives, and a list that grows takes a piece.
TEST(Element, AListOfOneHeldInPlaceChangesAsAListInAPiece)
{
    auto written = [](ElementList const& list) {
        std::string all;
        for (auto const& element : list)
            all += write_element_to_string(element) + ";";
        return all;
    };
    struct Case {
        char const* name;
        void (*change)(ElementList&);
        bool stays_in_place;
    };
    Case const cases[] = {
        { "nothing", [](ElementList&) { }, true },
        { "moved out and back", [](ElementList& list) { ElementList moved = std::move(list); list = std::move(moved); }, true },
        { "its element replaced", [](ElementList& list) { list[0] = Element::make<GenericElement>(); }, true },
        { "reserved for one", [](ElementList& list) { list.reserve(1); }, true },
        { "pushed to", [](ElementList& list) { list.push_back(read("<x:d/>").root->clone()); }, false },
        { "inserted before", [](ElementList& list) { list.insert(list.begin(), read("<x:d/>").root->clone()); }, false },
        { "a list inserted after", [](ElementList& list) {
             ElementList more;
             more.push_back(read("<x:d/>").root->clone());
             more.push_back(read("<x:e/>").root->clone());
             list.insert(list.end(), std::move(more));
         }, false },
        { "a list in place inserted", [](ElementList& list) {
             ElementList one;
             one.push_back(read("<x:d/>").root->clone());
             ElementList held = ElementList::copy_of(one, true);
             list.insert(list.begin(), std::move(held));
             EXPECT_TRUE(held.empty());
         }, false },
        { "adopted more", [](ElementList& list) { list.append_adopted(std::array { Element::make<GenericElement>().release() }); }, false },
        { "reserved for five", [](ElementList& list) { list.reserve(5); }, false },
        { "erased", [](ElementList& list) { list.erase(list.begin()); }, false },
        { "popped", [](ElementList& list) { list.pop_back(); }, false },
        { "cleared", [](ElementList& list) { list.clear(); }, false },
        { "emptied by a predicate", [](ElementList& list) { EXPECT_EQ(erase_if(list, [](Element const&) { return true; }), 1u); }, false },
        { "kept by a predicate", [](ElementList& list) { EXPECT_EQ(erase_if(list, [](Element const&) { return false; }), 0u); }, true },
    };
    auto result = read("<x:a><x:b/><x:c>t</x:c></x:a>");
    ASSERT_TRUE(result.root);
    ElementList one;
    one.push_back(result.root->clone());
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ElementList in_place = ElementList::copy_of(one, true);
        ElementList in_a_piece = ElementList::copy_of(one, false);
        ASSERT_TRUE(in_place.in_place());
        ASSERT_FALSE(in_a_piece.in_place());
        EXPECT_NE(in_place[0].record(), one[0].record());
        EXPECT_EQ(written(in_place), written(one));
        c.change(in_place);
        c.change(in_a_piece);
        EXPECT_EQ(in_place.in_place(), c.stays_in_place);
        EXPECT_EQ(in_place.size(), in_a_piece.size());
        EXPECT_EQ(written(in_place), written(in_a_piece));
        EXPECT_EQ(std::span<Element const>(in_place).data(), in_place.empty() ? nullptr : &in_place.front());
    }
    // Moving a list held in place moves its element, not the record; the list it left is empty.
    ElementList held = ElementList::copy_of(one, true);
    void const* record = held[0].record();
    ElementList moved(std::move(held));
    EXPECT_TRUE(held.empty());
    EXPECT_FALSE(held.in_place());
    ASSERT_TRUE(moved.in_place());
    EXPECT_EQ(moved[0].record(), record);
    EXPECT_EQ(moved.begin() + 1, moved.end());
    // A list of any other length is copied into a piece of its size.
    EXPECT_FALSE(ElementList::copy_of(ElementList(), true).in_place());
    ElementList two = one.clone();
    two.push_back(Element::make<GenericElement>());
    ElementList copy = ElementList::copy_of(two, true);
    EXPECT_FALSE(copy.in_place());
    EXPECT_EQ(copy.capacity(), 2u);
    EXPECT_EQ(written(copy), written(two));
}

// A list read, copied or made of moved elements holds one element in place and more in a
// piece of their count; what it holds is what was read.
TEST(Element, ListsOfOneAreHeldInPlaceAsReadCopiedOrMade)
{
    struct Case {
        char const* xml;
        size_t children;
        char const* written;
    };
    Case const cases[] = {
        { "<x:a/>", 0, "<x:a />" },
        { "<x:a><x:b/></x:a>", 1, "<x:a><x:b /></x:a>" },
        { "<x:a><x:b>t</x:b></x:a>", 1, "<x:a><x:b>t</x:b></x:a>" },
        { "<x:a><x:b/>t</x:a>", 2, "<x:a><x:b />t</x:a>" },
        { "<x:a><x:b/><x:c/><x:d/></x:a>", 3, "<x:a><x:b /><x:c /><x:d /></x:a>" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.xml);
        auto result = read(c.xml);
        ASSERT_TRUE(result.root);
        auto const& children = *result.root->children_mut();
        ASSERT_EQ(children.size(), c.children);
        EXPECT_EQ(children.in_place(), c.children == 1);
        EXPECT_EQ(children.capacity(), c.children);
        ElementList copy = children.clone();
        EXPECT_EQ(copy.in_place(), c.children == 1);
        EXPECT_EQ(copy.capacity(), c.children);
        std::vector<Element> moved;
        for (auto const& child : children)
            moved.push_back(child.clone());
        ElementList made = ElementList::of_moved(moved);
        EXPECT_EQ(made.in_place(), c.children == 1);
        EXPECT_EQ(made.capacity(), c.children);
        for (size_t i = 0; i < c.children; ++i) {
            EXPECT_EQ(write_element_to_string(copy[i]), write_element_to_string(children[i]));
            EXPECT_EQ(write_element_to_string(made[i]), write_element_to_string(children[i]));
        }
        EXPECT_EQ(result.written(), c.written);
    }
}
