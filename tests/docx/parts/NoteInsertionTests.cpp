#include "docx/core/PartReader.h"
#include "docx/elements/notes/Endnote.h"
#include "docx/elements/notes/Footnote.h"
#include "docx/parts/NewDocument.h"
#include "docx/parts/NoteInsertion.h"

#include <gtest/gtest.h>

using namespace quarvel::docx;

namespace {

Footnotes footnotes_of(std::string const& notes)
{
    ReadContext context;
    auto root = read_part_element("<w:footnotes>" + notes + "</w:footnotes>", context);
    return *root->as<Footnotes>();
}

// "id" per note, with a star for separators.
std::string ids(ElementList const& notes)
{
    std::string out;
    for (auto const& note : notes) {
        auto id = note_id(note);
        out += id ? std::to_string(*id) : std::string("?");
        auto const* footnote = note.as<Footnote>();
        auto const* endnote = note.as<Endnote>();
        if ((footnote && footnote->type()) || (endnote && endnote->type()))
            out += "*";
        out += ' ';
    }
    return out;
}

std::string note(int id)
{
    return "<w:footnote w:id=\"" + std::to_string(id) + "\"><w:p/></w:footnote>";
}

}

TEST(NoteInsertion, EmptyPartGetsSeparatorsAndTheNote)
{
    Footnotes footnotes;
    EXPECT_EQ(add_footnote(footnotes, 1), 1);
    EXPECT_EQ(ids(footnotes.children), "-1* 0* 1 ");
    EXPECT_EQ(write_element_to_string(footnotes.children[2]),
        "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef /></w:r><w:r><w:t xml:space=\"preserve\"> </w:t></w:r></w:p></w:footnote>");
    EXPECT_EQ(write_element_to_string(footnotes.children[0]),
        "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator /></w:r></w:p></w:footnote>");
}

TEST(NoteInsertion, ExistingNotesKeepTheirIds)
{
    struct Case {
        std::string notes;
        int64_t position;
        int64_t id;
        char const* order;
    };
    std::string separators = "<w:footnote w:type=\"separator\" w:id=\"-1\"/><w:footnote w:type=\"continuationSeparator\" w:id=\"0\"/>";
    // Some producers number the separators 0 and 1.
    std::string shifted = "<w:footnote w:type=\"separator\" w:id=\"0\"/><w:footnote w:type=\"continuationSeparator\" w:id=\"1\"/>";
    Case const cases[] = {
        { separators + note(1) + note(2), 1, 3, "-1* 0* 3 1 2 " },
        { separators + note(1) + note(2), 2, 3, "-1* 0* 1 3 2 " },
        { separators + note(1) + note(2), 3, 3, "-1* 0* 1 2 3 " },
        { separators + note(1) + note(2), 9, 3, "-1* 0* 1 2 3 " },
        { shifted + note(2) + note(3), 1, 4, "0* 1* 4 2 3 " },
        { separators + note(7) + note(3), 2, 8, "-1* 0* 7 8 3 " },
    };
    for (auto const& c : cases) {
        auto footnotes = footnotes_of(c.notes);
        EXPECT_EQ(add_footnote(footnotes, c.position), c.id) << c.notes;
        EXPECT_EQ(ids(footnotes.children), c.order) << c.notes;
    }
}

TEST(NoteInsertion, EndnotesUseTheirOwnKindAndMark)
{
    Endnotes endnotes;
    EXPECT_EQ(add_endnote(endnotes, 1), 1);
    ASSERT_EQ(endnotes.children.size(), 3u);
    for (auto const& note : endnotes.children)
        EXPECT_TRUE(note.is(Kind::Endnote));
    EXPECT_NE(write_element_to_string(endnotes.children[2]).find("<w:endnoteRef />"), std::string::npos);
}

// The text of the note with an id, found by id as a reference would find it.
static std::string text_of_note(Footnotes const& footnotes, int64_t id)
{
    for (auto const& child : footnotes.children) {
        if (note_id(child) == id)
            return write_element_to_string(child);
    }
    return "none";
}

TEST(NoteInsertion, SparseIdsKeepEveryReferencePointingAtItsNote)
{
    std::string notes = "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p/></w:footnote>"
                        "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p/></w:footnote>";
    for (int id : { 1, 2, 5 })
        notes += "<w:footnote w:id=\"" + std::to_string(id) + "\"><w:p><w:r><w:t>note " + std::to_string(id) + "</w:t></w:r></w:p></w:footnote>";
    for (int64_t position : { 1, 2, 3, 4, 100 }) {
        auto footnotes = footnotes_of(notes);
        auto before = footnotes;
        int64_t id = add_footnote(footnotes, position);
        EXPECT_EQ(id, 6) << position;
        for (int64_t kept : { -1, 0, 1, 2, 5 })
            EXPECT_EQ(text_of_note(footnotes, kept), text_of_note(before, kept)) << position << " " << kept;
        EXPECT_EQ(footnotes.children.size(), 6u);
    }
    auto footnotes = footnotes_of(notes);
    add_footnote(footnotes, 2);
    EXPECT_EQ(ids(footnotes.children), "-1* 0* 1 6 2 5 ");
}

TEST(NoteInsertion, RecordsInsertedByIdRaiseTheLaterOnes)
{
    std::string separators = "<w:footnote w:type=\"separator\" w:id=\"-1\"/><w:footnote w:type=\"continuationSeparator\" w:id=\"0\"/>";
    std::string shifted = "<w:footnote w:type=\"separator\" w:id=\"0\"/><w:footnote w:type=\"continuationSeparator\" w:id=\"1\"/>";
    struct Case {
        std::string notes;
        int64_t id;
        char const* order;
    };
    Case const cases[] = {
        { "", 1, "-1* 0* 1 " },
        { separators + note(1) + note(2), 1, "-1* 0* 1 2 3 " },
        { separators + note(1) + note(2), 2, "-1* 0* 1 2 3 " },
        { separators + note(1) + note(2), 3, "-1* 0* 1 2 3 " },
        // Separators known by their type keep their ids, whatever they are.
        { shifted + note(2) + note(3), 2, "0* 1* 2 3 4 " },
        { separators + note(7) + note(3), 5, "-1* 0* 5 8 3 " },
    };
    for (auto const& c : cases) {
        auto footnotes = footnotes_of(c.notes);
        Element& added = insert_note_record(footnotes.children, Kind::Footnote, c.id);
        EXPECT_EQ(note_id(added), c.id);
        EXPECT_EQ(ids(footnotes.children), c.order) << c.notes << " + " << c.id;
    }
}

TEST(NoteInsertion, RecordsRemovedByIdLowerTheLaterOnes)
{
    std::string separators = "<w:footnote w:type=\"separator\" w:id=\"-1\"/><w:footnote w:type=\"continuationSeparator\" w:id=\"0\"/>";
    auto footnotes = footnotes_of(separators + note(1) + note(2) + note(3));
    EXPECT_TRUE(has_note_record(footnotes.children, Kind::Footnote, 2));
    EXPECT_FALSE(has_note_record(footnotes.children, Kind::Footnote, 0)) << "a separator is no note";
    EXPECT_TRUE(remove_note_record(footnotes.children, Kind::Footnote, 2));
    EXPECT_EQ(ids(footnotes.children), "-1* 0* 1 2 ");
    EXPECT_FALSE(remove_note_record(footnotes.children, Kind::Footnote, 0));
    EXPECT_FALSE(remove_note_record(footnotes.children, Kind::Footnote, 9));
    EXPECT_EQ(ids(footnotes.children), "-1* 0* 1 2 ");
}

TEST(NoteInsertion, CommentRecordsByIdAndRegistration)
{
    Docx docx = new_package();
    EXPECT_FALSE(docx.has_part(PartKind::Comments));
    Element& first = insert_comment_record(docx.comments, 0, "A <B>", "2024-01-31T09:05:00Z");
    EXPECT_EQ(write_element_to_string(first), "<w:comment w:id=\"0\" w:author=\"A &lt;B&gt;\" w:date=\"2024-01-31T09:05:00Z\"><w:p></w:p></w:comment>");
    insert_comment_record(docx.comments, 0, "x", "");
    std::string order;
    for (auto const& comment : docx.comments.children)
        order += std::to_string(*comment_id(comment)) + " ";
    EXPECT_EQ(order, "0 1 ");
    EXPECT_TRUE(remove_comment_record(docx.comments, 0));
    EXPECT_EQ(comment_id(docx.comments.children.front()), 0);

    register_part(docx, PartKind::Comments);
    register_part(docx, PartKind::Comments);
    EXPECT_TRUE(docx.has_part(PartKind::Comments));
    size_t relationships = 0;
    for (auto const& relationship : docx.document.relationships.relationships) {
        if (relationship.type == RelationshipType::Known::Comments) {
            ++relationships;
            EXPECT_EQ(relationship.id, "quarvelCommentsRId");
            EXPECT_EQ(relationship.target, "comments.xml");
        }
    }
    EXPECT_EQ(relationships, 1u);
    EXPECT_NE(docx.content_types.find_override("/word/comments.xml"), nullptr);
}
