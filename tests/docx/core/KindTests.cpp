#include "docx/core/ElementOps.h"
#include "docx/core/Kind.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace quarvel::docx;

TEST(Kind, NamesMapToTheirKinds)
{
    struct Case {
        char const* name;
        Kind kind;
    };
    Case const cases[] = {
        { "w:aliases", Kind::Aliases },
        { "w:p", Kind::P },
        { "w:t", Kind::T },
        { "Types", Kind::Types },
        { "Relationship", Kind::Relationship },
        { "w:doNotUseMarginsForDrawingGridOrigin", Kind::DoNotUseMarginsForDrawingGridOrigin },
        { "wp14:sizeRelH", Kind::Wp14SizeRelH },
        { "mc:AlternateContent", Kind::McAlternateContent },
        { "w14:docId", Kind::W14DocId },
        { "w15:docId", Kind::W15DocId },
        { "a:theme", Kind::ATheme },
        { "w:pos", Kind::Pos },
        { "w:start", Kind::Start },
        { "w:top", Kind::TblCellMarTop },
    };
    for (auto const& c : cases) {
        Kind kind;
        ASSERT_TRUE(kind_from_xml_name(c.name, kind)) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
    }
}

TEST(Kind, UnknownAndPrefixlessNamesAreNotRecognised)
{
    for (char const* name : { "p", "ns0:p", "w:P", "w:pp", "", "w:", "x:foo", "w:p ", "w14:paraId" }) {
        Kind kind;
        EXPECT_FALSE(kind_from_xml_name(name, kind)) << name;
    }
}

TEST(Kind, TableHasThreeHundredFiftyKindsAndTheirShapes)
{
    std::set<std::string> names;
    size_t containers = 0;
    for (size_t i = 0; i < kind_count; ++i) {
        auto kind = static_cast<Kind>(i);
        if (!kind_xml_name(kind).empty())
            names.insert(std::string(kind_xml_name(kind)));
        containers += kind_has_children(kind);
        // A container's record gives its child list to walks (the families' table entries).
        if (kind_has_children(kind)) {
            EXPECT_TRUE(kind_has_child_list(kind)) << kind_record_name(kind);
        }
        // Every named kind is found by its name, to itself or to a kind sharing the name.
        Kind found;
        if (!kind_xml_name(kind).empty()) {
            ASSERT_TRUE(kind_from_xml_name(kind_xml_name(kind), found));
            EXPECT_EQ(kind_xml_name(found), kind_xml_name(kind));
        }
    }
    EXPECT_EQ(names.size(), 342u);
    EXPECT_EQ(containers, 140u);
    EXPECT_EQ(static_cast<int>(Kind::GenericElement), 349);
    EXPECT_EQ(static_cast<int>(Kind::Pos), 348);
    EXPECT_EQ(kind_record_name(Kind::TblBordersEnd), "TblBordersEnd");
    EXPECT_EQ(kind_xml_name(Kind::TblBordersEnd), "w:end");
    EXPECT_TRUE(kind_has_children(Kind::P));
    EXPECT_FALSE(kind_has_children(Kind::Document));
    EXPECT_FALSE(kind_has_children(Kind::T));
    EXPECT_TRUE(kind_has_children(Kind::GenericElement));
}
