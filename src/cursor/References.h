#pragma once

#include "cursor/Cursor.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quarvel::cursor {

// The marks that name a comment (its reference and range marks), a footnote or an endnote by
// w:id.
enum class MarkFamily : uint8_t {
    Comment,
    Footnote,
    Endnote,
};

// The reference element of a family (w:commentReference, w:footnoteReference,
// w:endnoteReference).
docx::Kind reference_kind(MarkFamily);
// Whether an element is a mark of the family (for comments also a range start or end).
bool is_mark_of(docx::Element const&, MarkFamily);

// The references of a family in the body around a caret: how many lie wholly before it (in an
// earlier paragraph, or in its own paragraph ending at or before its text offset), and the id
// of the first one after it in document order. References are found wherever they stand in a
// paragraph (runs, hyperlinks, revisions, content controls).
struct ReferencesAround {
    uint64_t before { 0 };
    std::optional<int64_t> first_after;
};
ReferencesAround references_around(docx::Docx const&, MarkFamily, Cursor const& caret);

// The marks of a family in every story, found in one walk (in no particular order), and, when a
// caret is given, the first reference after it (`around.before` is not counted). The pointers
// hold until the document changes.
struct MarkScan {
    std::vector<docx::Element*> marks;
    // Where each mark stands: its story's number in the walk (the body is 0) and the index of
    // its top-level block there.
    struct Place {
        uint32_t story { 0 };
        uint32_t block { 0 };
    };
    std::vector<Place> places;
    ReferencesAround around;
    std::optional<int64_t> largest;

    // Every mark whose id is `from` or more moves up by one (but `skip`); every mark whose id
    // is greater than `above` moves down by one.
    void raise(int64_t from, docx::Element const* skip = nullptr) const;
    void lower(int64_t above) const;
    // The references (not range marks) with that id.
    uint64_t references_to(int64_t id) const;
};
MarkScan scan_marks(docx::Docx&, MarkFamily, Cursor const* caret = nullptr);

// The blocks whose marks took other ids (a comment or note put in or taken out before them) or
// were taken out with their comment, as the edits made on a thread while one lives there change
// them: the top-level blocks of the body, by their indices then, and whether marks of another
// story changed.
class MarkWatch {
public:
    MarkWatch();
    ~MarkWatch();
    MarkWatch(MarkWatch const&) = delete;
    MarkWatch& operator=(MarkWatch const&) = delete;

    // Ascending, each once.
    std::vector<uint64_t> body_blocks() const;
    bool other_stories() const { return m_other_stories; }
    bool any() const { return m_other_stories || !m_body_blocks.empty(); }

    // Called as a mark takes another id or goes.
    static void note(MarkScan::Place const&);
    // A watch lives on this thread: what it would see is worth finding.
    static bool watching();

private:
    std::vector<uint64_t> m_body_blocks;
    bool m_other_stories { false };
    MarkWatch* m_outer { nullptr };
};

// Every mark of the family in every story whose id is `from` or more moves up by one, but
// `skip`.
void raise_mark_ids(docx::Docx&, MarkFamily, int64_t from, docx::Element const* skip = nullptr);
// Every mark of the family whose id is greater than `above` moves down by one.
void lower_mark_ids(docx::Docx&, MarkFamily, int64_t above);
// The largest id of the family's marks in every story; nothing when there are none.
std::optional<int64_t> largest_mark_id(docx::Docx&, MarkFamily);
// The number of references (not range marks) of the family with that id in every story.
uint64_t count_references(docx::Docx&, MarkFamily, int64_t id);

// Takes every mark of the family with that id out of every story (a reference out of its run,
// the run staying); gives the number taken.
uint64_t remove_marks(docx::Docx&, MarkFamily, int64_t id);

// Where the first reference of the family with that id stands in the body: its paragraph and
// the characters before it in the paragraph; nothing when there is none.
struct ReferencePlace {
    docx::P const* paragraph { nullptr };
    uint64_t offset { 0 };
};
std::optional<ReferencePlace> reference_place(docx::Docx const&, MarkFamily, int64_t id);

// The cursor at the start of a paragraph of a story list, found by identity; nothing when it is
// not in the list or lies deeper than a path names.
std::optional<Cursor> paragraph_cursor(docx::ElementList const& list, Story const&, docx::P const*);

// The id a new comment or note takes: that of the first reference after the caret, so that
// ids in reference order stay in order, else one past the largest id in use (marks and
// records, separators among them), at least `floor`. One past the largest too when the first
// later id lies below `floor` or a fixed id (a separator note's) is not below it. Nothing when
// no id is left.
std::optional<int64_t> choose_new_id(std::optional<int64_t> first_after, std::optional<int64_t> largest_in_use, int64_t floor, std::span<int64_t const> fixed_ids);

}
