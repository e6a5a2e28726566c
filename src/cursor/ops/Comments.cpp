/*
 * Adds and removes comments by keeping three things in step: the marks in the text, the record in
 * the comments part, and the ids that join them. Insertion scans the existing marks for an id,
 * makes room for it, places the reference, and writes the record only once the reference is in.
 * Commenting a range builds on that and then adds its two range marks. Deletion notes where the
 * reference stands, removes marks and record, then closes the gap in the ids.
 */
#include "cursor/ops/Comments.h"

#include "cursor/References.h"
#include "cursor/ops/Insert.h"
#include "docx/parts/NoteInsertion.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace quarvel::cursor {

std::string comment_date_now()
{
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc {};
    gmtime_r(&now, &utc);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024-01.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

CommentInsertion insert_comment(docx::Docx& document, Cursor const& caret, Identity const& identity, std::optional<std::string> date)
{
    CommentInsertion unchanged { caret, date.value_or("") };
    if (caret.container.kind != StoryKind::Body || !paragraph_at(caret, document))
        return unchanged;

    auto scan = scan_marks(document, MarkFamily::Comment, &caret);
    std::optional<int64_t> largest = scan.largest;
    // A record may hold an id that no mark uses, so records count too: marks up to 3 and a record
    // 5 give 5.
    for (auto const& record : document.comments.children) {
        if (auto id = docx::comment_id(record))
            largest = std::max(largest.value_or(*id), *id);
    }
    auto id = choose_new_id(scan.around.first_after, largest, 0, {});
    if (!id)
        return unchanged;

    // Raised before the new reference exists, so that the reference keeps the id chosen for it.
    scan.raise(*id);
    docx::R run;
    run.children.push_back(docx::Element::make<docx::CommentReference>());
    run.children.back().as<docx::CommentReference>()->set_id(*id);
    if (!insert_element_at_cursor(document, docx::Element::make<docx::R>(std::move(run)), caret)) {
        // Undoes the raise, so a refused insertion leaves the ids as they were.
        scan.lower(*id);
        return unchanged;
    }

    docx::register_part(document, docx::PartKind::Comments);
    std::string stamped = date ? std::move(*date) : comment_date_now();
    docx::insert_comment_record(document.comments, *id, identity.comment_author(), stamped);
    return CommentInsertion { Cursor::start_of(Story::comment(*id), caret.section_i), std::move(stamped) };
}

Cursor insert_comment_over_range(docx::Docx& document, Cursor const& start, Cursor const& end, Identity const& identity, std::optional<std::string> date)
{
    Cursor comment = insert_comment(document, end, identity, std::move(date)).cursor;
    if (comment.container.kind != StoryKind::Comment)
        return comment;
    auto mark = [&](auto record) {
        record.set_id(comment.container.id);
        return docx::Element::make<decltype(record)>(std::move(record));
    };
    insert_element_at_cursor(document, mark(docx::CommentRangeStart {}), start);
    insert_element_at_cursor(document, mark(docx::CommentRangeEnd {}), end);
    return comment;
}

bool remove_comment(docx::Docx& document, int64_t id)
{
    uint64_t marks = remove_marks(document, MarkFamily::Comment, id);
    bool record = docx::remove_comment_record(document.comments, id);
    if (marks == 0 && !record)
        return false;
    // Comes after the removal: with 2 gone, 3 can become 2 without two comments sharing an id.
    lower_mark_ids(document, MarkFamily::Comment, id);
    return true;
}

Cursor delete_comment(docx::Docx& document, Cursor const& caret)
{
    if (caret.container.kind != StoryKind::Comment)
        return caret;
    int64_t const id = caret.container.id;
    // Must be read first, since the removal takes out the reference it looks for.
    auto place = reference_place(document, MarkFamily::Comment, id);
    if (!remove_comment(document, id))
        return caret;
    if (!place)
        return Cursor {};
    // Found again by identity: marks taken out between blocks may have moved its index.
    auto at = paragraph_cursor(document.document.body.children, Story::body(), place->paragraph);
    if (!at)
        return Cursor {};
    at->char_i = place->offset;
    return *at;
}

}
