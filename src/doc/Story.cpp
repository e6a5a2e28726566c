/*
 * Builds the paragraphs and runs of a story from single characters and the properties found at
 * their stream positions. Characters are added to the last paragraph, joining the previous run
 * where the formatting allows, and a paragraph takes its own properties when its mark is reached.
 * Tracked changes are numbered in a list that runs refer to, and field codes go through a stack
 * that pairs begin, separator and end marks. Property lookups go through cursors over an index of
 * the runs.
 */
#include "doc/Story.h"

#include "stdx/Utf8.h"

namespace quarvel::doc {

namespace {

// Returned by reference for positions that no run covers, so they must outlive each lookup and
// stay at their defaults.
ChpxRun const empty_chpx {};
PapxRun const empty_papx {};

// Text both inserted and deleted counts as deleted, and revision_of then gives the author and date
// of the deletion.
RevisionKind revision_kind(RevisionMark const& mark)
{
    if (mark.deleted)
        return RevisionKind::Deleted;
    if (mark.inserted)
        return RevisionKind::Inserted;
    return RevisionKind::None;
}

Revision revision_of(RevisionMark const& mark)
{
    RevisionKind kind = revision_kind(mark);
    if (kind == RevisionKind::Deleted)
        return Revision { kind, mark.delete_author, mark.delete_date };
    return Revision { kind, mark.insert_author, mark.insert_date };
}

}

TableMark table_mark(char32_t mark, PapxRun const& papx)
{
    TableMark table;
    // A paragraph in a table without a stated depth is at depth 1; a depth stated outside a table
    // is ignored.
    table.depth = papx.in_table ? std::max<uint32_t>(papx.table_depth, 1) : 0;
    if (mark == 7) {
        // A cell mark is in a table whatever its paragraph says.
        table.depth = std::max<uint32_t>(table.depth, 1);
        table.end = papx.row_end || papx.inner_row_end ? TableEnd::Row : TableEnd::Cell;
    } else if (mark == 13) {
        // Cells and rows of nested tables end with paragraph marks.
        if (papx.row_end || papx.inner_row_end)
            table.end = TableEnd::Row;
        else if (papx.inner_cell)
            table.end = TableEnd::Cell;
    }
    // The row may still be null here: the run holds one only when its mark gave table modifiers.
    if (table.end == TableEnd::Row)
        table.row = papx.row;
    return table;
}

DocRun make_run(RunContent content, RunFormat const* format)
{
    DocRun run;
    run.content = content;
    run.has_format = format != nullptr;
    if (format)
        run.format = *format;
    return run;
}

// Members are initialised in the order the class declares them, so each index must be declared
// before the cursor made from it.
PropertyLookup::PropertyLookup(std::vector<ChpxRun> const& chpx, std::vector<PapxRun> const& papx)
    : m_chpx(chpx)
    , m_papx(papx)
    , m_chpx_index(FcIndex::build_for(chpx))
    , m_papx_index(FcIndex::build_for(papx))
    , m_chpx_cursor(m_chpx_index)
    , m_papx_cursor(m_papx_index)
{
}

void append_text(std::string& text, char32_t ch)
{
    if (ch < 0x80)
        text.push_back(static_cast<char>(ch));
    else
        stdx::append_utf8(text, ch);
}

// Gives the number of the run instead of the run itself, or FcIndex::none where no run covers the
// position.
uint32_t PropertyLookup::chpx_record(uint32_t fc)
{
    return m_chpx_cursor.find(fc);
}

ChpxRun const& PropertyLookup::chpx_at(uint32_t fc)
{
    uint32_t record = m_chpx_cursor.find(fc);
    return record == FcIndex::none ? empty_chpx : m_chpx[record];
}

PapxRun const& PropertyLookup::papx_at(uint32_t fc)
{
    uint32_t record = m_papx_cursor.find(fc);
    return record == FcIndex::none ? empty_papx : m_papx[record];
}

void append_char(DocParagraph& paragraph, char32_t ch, ChpxRun const& properties, uint32_t revision)
{
    RunFormat const& format = properties.run_properties;
    // The returned pointer is good only until the next run is added to the paragraph.
    auto add = [&](RunContent content) {
        DocRun run = make_run(content, &format);
        run.revision = revision;
        paragraph.runs.push_back(std::move(run));
        return &paragraph.runs.back();
    };
    switch (ch) {
    case 9:
        add(RunContent::Tab);
        return;
    case 30:
        add(RunContent::NoBreakHyphen);
        return;
    case 31:
        add(RunContent::SoftHyphen);
        return;
    // The character 40, an opening parenthesis, stands in for a symbol when the properties carry
    // one, and the symbol's own font and character are stored. Without one it is plain text.
    case 40:
        if (properties.symbol.present) {
            DocRun* run = add(RunContent::Symbol);
            run->symbol_font = properties.symbol.font;
            run->value = properties.symbol.character;
            return;
        }
        break;
    default:
        if (ch < 0x20)
            return;
        break;
    }
    if (!paragraph.runs.empty()) {
        DocRun& last = paragraph.runs.back();
        // Text joins the last run only when format and revision both match, so a run never spans
        // two tracked changes. After a tab or hyphen a new run starts.
        if (last.content == RunContent::Text && last.revision == revision && last.has_format && last.format == format) {
            append_text(last.text, ch);
            return;
        }
    }
    append_text(add(RunContent::Text)->text, ch);
}

// `open_revision` counts from 1, with 0 for none, so entry k stands at revisions[k - 1]. Plain
// text resets it, and the same change after such text gets a new entry.
void append_revision_char(DocParagraph& paragraph, char32_t ch, ChpxRun const& properties, uint32_t& open_revision, Revisions& revisions)
{
    Revision revision = revision_of(properties.revision);
    if (revision.kind == RevisionKind::None) {
        open_revision = 0;
        append_char(paragraph, ch, properties);
        return;
    }
    // Another run may have been added since, for example by a field mark; the change then starts
    // anew. Testing for 0 first also keeps the index below from wrapping.
    bool container_is_last = open_revision != 0 && !paragraph.runs.empty() && paragraph.runs.back().revision == open_revision;
    if (!container_is_last || revisions[open_revision - 1] != revision) {
        revisions.push_back(revision);
        open_revision = static_cast<uint32_t>(revisions.size());
    }
    append_char(paragraph, ch, properties, open_revision);
}

// `fc` is the position of the mark, whose properties hold for the whole paragraph. In an empty
// story the call just opens the first paragraph. Each call leaves an empty paragraph at the end
// for the text that follows.
void end_paragraph(Story& story, uint32_t fc, PropertyLookup& lookup, char32_t mark)
{
    if (!story.paragraphs.empty()) {
        ParagraphProperties properties;
        properties.format = lookup.paragraph_properties_at(fc);
        properties.mark = lookup.run_properties_at(fc);
        story.paragraphs.back().properties = std::move(properties);
        story.paragraphs.back().table = table_mark(mark, lookup.papx_at(fc));
    }
    story.paragraphs.emplace_back();
}

void prepend_run(DocParagraph& paragraph, DocRun run)
{
    paragraph.runs.insert(paragraph.runs.begin(), std::move(run));
}

// Needs an open field. The collected code becomes one run in the format given at the flush,
// whatever formats its characters had.
void FieldStack::flush_instruction(DocParagraph& paragraph, RunFormat const& format)
{
    Frame& frame = m_frames.back();
    if (frame.instruction.empty())
        return;
    DocRun run = make_run(RunContent::Instruction, &format);
    run.text = std::move(frame.instruction);
    frame.instruction.clear();
    paragraph.runs.push_back(std::move(run));
}

void FieldStack::begin(DocParagraph& paragraph, RunFormat const& format)
{
    // Once one begin is dropped, those nested in it must be counted too, so that their ends are
    // matched. Two begins beyond the limit make m_dropped 2, and the next two ends bring it back
    // to 0 before a kept field is closed.
    if (m_dropped > 0 || m_frames.size() >= max_depth) {
        ++m_dropped;
        return;
    }
    // A field may start inside the code of another; the outer code so far is written first to keep
    // the order.
    if (in_instruction())
        flush_instruction(paragraph, format);
    m_frames.push_back(Frame {});
    paragraph.runs.push_back(make_run(RunContent::FieldBegin, &format));
}

void FieldStack::separate(DocParagraph& paragraph, RunFormat const& format)
{
    if (m_dropped > 0 || !in_instruction())
        return;
    flush_instruction(paragraph, format);
    m_frames.back().in_instruction = false;
    paragraph.runs.push_back(make_run(RunContent::FieldSeparate, nullptr));
}

void FieldStack::end(DocParagraph& paragraph, RunFormat const& format)
{
    if (m_dropped > 0) {
        --m_dropped;
        return;
    }
    if (m_frames.empty())
        return;
    // A field without a separator still has its code in the frame, which pop_back would discard.
    if (in_instruction())
        flush_instruction(paragraph, format);
    m_frames.pop_back();
    paragraph.runs.push_back(make_run(RunContent::FieldEnd, nullptr));
}

// Needs an open field, as it writes to the top frame. Control characters other than the tab are
// left out.
void FieldStack::add_instruction_char(char32_t ch)
{
    if (ch < 0x20 && ch != 9)
        return;
    stdx::append_utf8(m_frames.back().instruction, ch);
}

}
