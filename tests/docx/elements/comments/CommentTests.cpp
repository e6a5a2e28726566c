#include "../notes/ExactRoundTrip.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/comments/Comment.h"
#include "docx/elements/comments/CommentLeaves.h"
#include "docx/parts/NoteInsertion.h"
#include "docx/parts/PartRoot.h"

#include <gtest/gtest.h>

using namespace quarvel::docx;
using quarvel::docx::test::read;

TEST(Comment, ReadsAndWritesBackExactly)
{
    char const* const cases[] = {
        "<w:comment w:id=\"3\" w:author=\"A &amp; B\" w:date=\"2024-01-31T09:05:00\" w:initials=\"AB\"><w:p><w:r><w:t>x</w:t></w:r></w:p></w:comment>",
        "<w:comment w:id=\"0\" w:author=\"X\" w:date=\"not a date\" w15:extra=\"1\" />",
        "<w:commentRangeStart w:id=\"7\" />",
        "<w:commentRangeEnd w:id=\"7\" w:displacedByCustomXml=\"next\" />",
        "<w:commentReference w:id=\"7\" />",
        "<w:bookmarkStart w:id=\"1\" w:name=\"_Toc1\" w:colFirst=\"0\" w:colLast=\"2\" w:displacedByCustomXml=\"prev\" />",
        "<w:bookmarkEnd w:id=\"1\" />",
        "<w:bookmarkStart w:id=\"x\" w:name=\"odd\" />",
    };
    quarvel::docx::test::expect_typed_exact_round_trip(cases);
}

TEST(Comment, TypedFieldsReadFromTheKeptAttributes)
{
    auto result = read("<w:comment w:id=\"12\" w:author=\"A &amp; B\" w:date=\"2024-01-31T09:05:00\" w:initials=\"AB\" />");
    auto const* comment = result.root->as<Comment>();
    ASSERT_TRUE(comment);
    EXPECT_EQ(comment->id(), 12);
    EXPECT_EQ(comment->author(), "A &amp; B");
    EXPECT_EQ(comment->initials(), "AB");
    EXPECT_EQ(comment->date(), "2024-01-31T09:05:00");
    auto date = comment->parsed_date();
    ASSERT_TRUE(date);
    EXPECT_EQ(date->day, 31);
    EXPECT_EQ(date->minute, 5);

    auto bookmark = read("<w:bookmarkStart w:id=\"4\" w:name=\"_Ref1\" w:colFirst=\"1\" />");
    ASSERT_TRUE(bookmark.root->as<BookmarkStart>());
    EXPECT_EQ(bookmark.root->as<BookmarkStart>()->id(), 4);
    EXPECT_EQ(bookmark.root->as<BookmarkStart>()->name(), "_Ref1");
    EXPECT_EQ(read("<w:bookmarkEnd w:id=\"nope\" />").root->as<BookmarkEnd>()->id(), std::nullopt);
}

TEST(Comment, DatesParseForDisplayOnly)
{
    struct Case {
        char const* text;
        bool valid;
        int hour;
        int offset_hours;
        int offset_minutes;
        uint32_t nanosecond;
    };
    Case const cases[] = {
        { "2024-01-31T09:05:00Z", true, 9, 0, 0, 0 },
        { "2024-01-31T09:05:00", true, 9, 0, 0, 0 },
        { "2024-01-31T23:59:59.25Z", true, 23, 0, 0, 250'000'000 },
        { "2024-01-31T09:05:00+05:30", true, 9, 5, 30, 0 },
        { "2024-01-31T09:05:00-08:00", true, 9, -8, 0, 0 },
        { "2024-13-01T00:00:00Z", false, 0, 0, 0, 0 },
        { "2024-01-31", false, 0, 0, 0, 0 },
        { "2024-01-31T09:05:00Zx", false, 0, 0, 0, 0 },
        { "2024-01-31T09:05:00+5", false, 0, 0, 0, 0 },
        { "2024-01-31T09:05:00.", false, 0, 0, 0, 0 },
        { "", false, 0, 0, 0, 0 },
    };
    for (auto const& c : cases) {
        auto date = parse_date_time(c.text);
        ASSERT_EQ(date.has_value(), c.valid) << c.text;
        if (!date)
            continue;
        EXPECT_EQ(date->year, 2024) << c.text;
        EXPECT_EQ(date->hour, c.hour) << c.text;
        EXPECT_EQ(date->offset_hours, c.offset_hours) << c.text;
        EXPECT_EQ(date->offset_minutes, c.offset_minutes) << c.text;
        EXPECT_EQ(date->nanosecond, c.nanosecond) << c.text;
    }
}

namespace {

Comments comments_of(std::string const& inner)
{
    ReadContext context;
    auto root = read_part_element("<w:comments>" + inner + "</w:comments>", context);
    return *root->as<Comments>();
}

std::string comment(int id)
{
    return "<w:comment w:id=\"" + std::to_string(id) + "\" w:author=\"a\"><w:p><w:r><w:t>c" + std::to_string(id) + "</w:t></w:r></w:p></w:comment>";
}

}

TEST(CommentInsertion, NewIdIsOneNoCommentHas)
{
    struct Case {
        std::string comments;
        int64_t id;
    };
    Case const cases[] = {
        { "", 0 },
        { comment(0), 1 },
        { comment(0) + comment(3) + comment(1), 4 },
        { comment(-5), 0 },
        { "<w:comment w:id=\"x\" />" + comment(2), 3 },
    };
    for (auto const& c : cases) {
        auto comments = comments_of(c.comments);
        auto before = comments.children.clone();
        EXPECT_EQ(add_comment(comments, "me", "M", "", "text"), c.id) << c.comments;
        ASSERT_EQ(comments.children.size(), before.size() + 1);
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(write_element_to_string(comments.children[i]), write_element_to_string(before[i]));
    }
}

TEST(CommentInsertion, UserTextIsEscapedOnce)
{
    Comments comments;
    add_comment(comments, "A <\"B\"> & C", "A&C", "2024-01-31T09:05:00", " a < b ");
    ASSERT_EQ(comments.children.size(), 1u);
    EXPECT_EQ(write_element_to_string(comments.children[0]),
        "<w:comment w:id=\"0\" w:author=\"A &lt;&quot;B&quot;&gt; &amp; C\" w:date=\"2024-01-31T09:05:00\" w:initials=\"A&amp;C\">"
        "<w:p><w:r><w:annotationRef /></w:r><w:r><w:t xml:space=\"preserve\"> a &lt; b </w:t></w:r></w:p></w:comment>");
}
