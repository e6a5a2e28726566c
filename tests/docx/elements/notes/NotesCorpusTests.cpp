#include "docx/core/Descendants.h"
#include "docx/core/GenericElement.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/comments/Comment.h"
#include "docx/elements/fields/FldChar.h"
#include "docx/elements/notes/Endnote.h"
#include "docx/elements/notes/Footnote.h"
#include "docx/elements/notes/NoteReference.h"
#include "docx/elements/revisions/Del.h"
#include "docx/elements/revisions/Ins.h"
#include "docx/parts/Docx.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace quarvel::docx;

namespace {

// Kinds met, and the ids that references and notes carry, over the parts a reader sees.
struct NotesCensus {
    std::map<Kind, size_t> kinds;
    std::set<std::string> generic_names;
    std::set<int64_t> footnote_ids, endnote_ids, comment_ids;
    std::set<int64_t> footnote_references, endnote_references, comment_references;

    void walk(std::span<Element const> list)
    {
        Descendants walk(list);
        while (auto step = walk.next()) {
            if (step->type != WalkStep::Type::Visit)
                continue;
            Element const& element = *step->element;
            ++kinds[element.kind()];
            if (auto const* generic = element.generic(); generic && element.is(Kind::GenericElement))
                generic_names.insert(generic->name.str());
            if (auto const* note = element.as<Footnote>(); note && note->id())
                footnote_ids.insert(*note->id());
            if (auto const* note = element.as<Endnote>(); note && note->id())
                endnote_ids.insert(*note->id());
            if (auto const* comment = element.as<Comment>(); comment && comment->id())
                comment_ids.insert(*comment->id());
            if (auto const* reference = element.as<FootnoteReference>(); reference && reference->id())
                footnote_references.insert(*reference->id());
            if (auto const* reference = element.as<EndnoteReference>(); reference && reference->id())
                endnote_references.insert(*reference->id());
            if (auto const* reference = element.as<CommentReference>(); reference && reference->id())
                comment_references.insert(*reference->id());
        }
    }

    explicit NotesCensus(Docx const& docx)
    {
        walk(docx.document.body.children);
        walk(docx.footnotes.children);
        walk(docx.endnotes.children);
        walk(docx.comments.children);
    }
};

bool includes(std::set<int64_t> const& all, std::set<int64_t> const& part)
{
    return std::includes(all.begin(), all.end(), part.begin(), part.end());
}

}

TEST(NotesCorpus, TypedRecordsAndEveryReferenceFindsItsTarget)
{
    struct Case {
        char const* file;
        std::vector<Kind> expected;
    };
    Case const cases[] = {
        { "docx/pandoc/notes.docx", { Kind::Footnote, Kind::FootnoteReference, Kind::FootnoteRef, Kind::Separator, Kind::ContinuationSeparator } },
        { "docx/pandoc/comments.docx", { Kind::Comment, Kind::CommentReference, Kind::CommentRangeStart, Kind::CommentRangeEnd } },
        { "docx/pandoc/track_changes_deletion.docx", { Kind::Del, Kind::DelText } },
        { "docx/pandoc/track_changes_insertion.docx", { Kind::Ins } },
        { "docx/pandoc/nested_instrText.docx", { Kind::FldChar, Kind::InstrText } },
        { "docx/pandoc/instrText_hyperlink.docx", { Kind::InstrText } },
        { "docx/mammoth/footnotes.docx", { Kind::Footnote, Kind::FootnoteReference } },
        { "docx/mammoth/comments.docx", { Kind::Comment, Kind::CommentReference } },
    };
    std::set<std::string> const typed_names = { "w:footnote", "w:endnote", "w:comment", "w:footnoteReference", "w:endnoteReference",
        "w:commentReference", "w:commentRangeStart", "w:commentRangeEnd", "w:bookmarkStart", "w:bookmarkEnd", "w:fldChar",
        "w:fldSimple", "w:instrText", "w:hyperlink", "w:ins", "w:del", "w:delText" };
    for (auto const& c : cases) {
        auto path = quarvel::test::shared_corpus_file(c.file);
        auto docx = Docx::open(quarvel::test::read_file(path));
        ASSERT_FALSE(docx.is_error()) << c.file;
        auto saved = docx->save_to_bytes();
        ASSERT_FALSE(saved.is_error()) << c.file;
        auto reopened = Docx::open(*saved);
        ASSERT_FALSE(reopened.is_error()) << c.file;
        for (Docx const* each : { &*docx, &*reopened }) {
            NotesCensus census(*each);
            for (Kind kind : c.expected)
                EXPECT_GT(census.kinds[kind], 0u) << c.file << " " << kind_xml_name(kind);
            for (auto const& name : census.generic_names)
                EXPECT_FALSE(typed_names.contains(name)) << c.file << " " << name;
            EXPECT_TRUE(includes(census.footnote_ids, census.footnote_references)) << c.file;
            EXPECT_TRUE(includes(census.endnote_ids, census.endnote_references)) << c.file;
            EXPECT_TRUE(includes(census.comment_ids, census.comment_references)) << c.file;
        }
        EXPECT_EQ(NotesCensus(*docx).kinds, NotesCensus(*reopened).kinds) << c.file;
    }
}

TEST(NotesCorpus, EmptiedPartsAreWrittenEmpty)
{
    auto docx = Docx::open(quarvel::test::read_file(quarvel::test::shared_corpus_file("docx/pandoc/notes.docx")));
    ASSERT_FALSE(docx.is_error());
    ASSERT_FALSE(docx->footnotes.children.empty());
    docx->footnotes.children.clear();
    auto comments = Docx::open(quarvel::test::read_file(quarvel::test::shared_corpus_file("docx/mammoth/comments.docx")));
    ASSERT_FALSE(comments.is_error());
    ASSERT_FALSE(comments->comments.children.empty());
    comments->comments.children.clear();

    for (Docx const* each : { &*docx, &*comments }) {
        auto saved = each->save_to_bytes();
        ASSERT_FALSE(saved.is_error());
        auto reopened = Docx::open(*saved);
        ASSERT_FALSE(reopened.is_error());
        NotesCensus census(*reopened);
        EXPECT_EQ(census.kinds[Kind::Footnote], 0u);
        EXPECT_EQ(census.kinds[Kind::Comment], 0u);
    }
}
