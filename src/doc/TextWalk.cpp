/*
 * Reads the text of a document piece by piece, decodes it character by character and adds each
 * character to the story its position falls in. walk() finds the story range, dispatch() picks the
 * note, header or text box, and the *_char methods turn control characters into paragraph ends,
 * fields, breaks, references and pictures, and the rest into runs. Formatting is looked up by file
 * offset (fc), while stories, notes and sections are found by character position (cp). The main
 * story has its own path, with revisions, sections and a shortcut for plain text. finish_main()
 * hands over its paragraphs, so it belongs after the walk.
 */
#include "doc/TextWalk.h"

#include "doc/InlinePicture.h"

#include <algorithm>

namespace quarvel::doc {

// Code page 1252 and Unicode differ only in 0x80 to 0x9F, so just those 32 bytes go through the
// table, 0x80 at entry 0 and 0x9F at entry 31. Bytes without a character in the code page keep
// their own value.
char32_t compressed_char(uint8_t byte)
{
    static constexpr char16_t cp1252[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178
    };
    if (byte >= 0x80 && byte <= 0x9F)
        return cp1252[byte - 0x80];
    return byte;
}

namespace {

// Neighbouring bounds make a range: 0, 10, 25 gives 0 to 10 and 10 to 25. Fewer than two bounds
// give no ranges.
FcIndex story_index(std::vector<uint32_t> const& bounds)
{
    std::vector<FcIndex::Range> ranges;
    for (size_t i = 0; i + 1 < bounds.size(); ++i)
        ranges.push_back(FcIndex::Range { bounds[i], bounds[i + 1] });
    return FcIndex::build(ranges);
}

}

// The cursor is made from the index held beside it, so the index has to be built first.
StoryBounds::StoryBounds(std::vector<uint32_t> const& bounds)
    : m_index(story_index(bounds))
    , m_cursor(m_index)
{
}

// Gives the index of the range that holds the position, counted from the start of this kind of
// story and not of the document.
std::optional<size_t> StoryBounds::find(uint64_t cp)
{
    // The narrowing cast below would wrap a larger position round into a range it is not in.
    if (cp > UINT32_MAX)
        return std::nullopt;
    uint32_t story = m_cursor.find(static_cast<uint32_t>(cp));
    if (story == FcIndex::none)
        return std::nullopt;
    return story;
}

// `pictures` may be null: inline pictures then give no runs and are not counted.
TextWalk::TextWalk(ByteSpan word_document, Fib const& fib, PropertyLookup& lookup, Stories& stories, std::vector<DocSection> const& sections, Revisions& revisions, Pictures* pictures)
    : m_word_document(word_document)
    , m_fib(fib)
    , m_lookup(lookup)
    , m_stories(stories)
    , m_sections(sections)
    , m_revisions(revisions)
    , m_pictures(pictures)
    , m_footnote_bounds(stories.footnote_bounds)
    , m_endnote_bounds(stories.endnote_bounds)
    , m_textbox_bounds(stories.textbox_bounds)
    , m_header_textbox_bounds(stories.header_textbox_bounds)
    , m_header_bounds(stories.header_bounds)
{
    // Maps the position of each reference character to the index of its note, for main_char to
    // look up.
    for (size_t i = 0; i < stories.footnote_refs.size(); ++i)
        m_footnote_of_cp.emplace(stories.footnote_refs[i], static_cast<uint32_t>(i));
    for (size_t i = 0; i < stories.endnote_refs.size(); ++i)
        m_endnote_of_cp.emplace(stories.endnote_refs[i], static_cast<uint32_t>(i));
    // The order in which the texts follow one another in character positions; it must stay as it
    // is, since each start is the sum of the lengths before it.
    std::pair<StoryKind, uint32_t> const order[] = {
        { StoryKind::Main, fib.ccp_text },
        { StoryKind::Footnotes, fib.ccp_ftn },
        { StoryKind::Headers, fib.ccp_hdd },
        { StoryKind::Skipped, fib.ccp_mcr },
        { StoryKind::Skipped, fib.ccp_atn },
        { StoryKind::Endnotes, fib.ccp_edn },
        { StoryKind::Textboxes, fib.ccp_txbx },
        { StoryKind::HeaderTextboxes, fib.ccp_hdr_txbx },
    };
    uint64_t start = 0;
    for (auto [kind, length] : order) {
        // With 100 characters of main text, 20 of footnotes and no headers, the ranges are 0 to
        // 100 and 100 to 120, and headers get none. Skipped kinds still get a range, so their
        // characters are passed over and later stories keep their places. The 64-bit sum of eight
        // 32-bit lengths cannot overflow.
        if (length != 0)
            m_ranges.push_back(StoryRange { kind, start, start + length });
        start += length;
    }
}

void TextWalk::walk(std::vector<Piece> const& pieces)
{
    size_t range = 0;
    ByteReader document(m_word_document);
    for (Piece const& piece : pieces) {
        // Counted in characters; an uncompressed piece has two bytes for each.
        uint32_t length = piece.cp_end - piece.cp_start;
        // The piece table kept only pieces whose text lies within the stream.
        ByteReader text = document.sub(piece.text_start, (piece.compressed ? 1 : 2) * uint64_t { length });
        if (text.failed())
            continue;
        for (uint32_t k = 0; k < length; ++k) {
            // Both positions are taken before a surrogate pair moves k on, so a pair goes by the
            // position and formatting of its first half.
            uint64_t cp = uint64_t { piece.cp_start } + k;
            uint32_t fc = piece.compressed ? piece.text_start + k : piece.text_start + 2 * k;
            char32_t ch;
            if (piece.compressed) {
                ch = compressed_char(text.u8_at(k));
            } else {
                ch = text.u16le_at(2 * uint64_t { k });
                // A pair is joined only within one piece. 0xD83D and 0xDE00 give 0x10000 + 0xF400
                // + 0x200 = 0x1F600, and the second unit is skipped.
                if (ch >= 0xD800 && ch <= 0xDBFF && k + 1 < length) {
                    char32_t low = text.u16le_at(2 * uint64_t { k } + 2);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        ch = 0x10000 + ((ch - 0xD800) << 10) + (low - 0xDC00);
                        ++k;
                    }
                }
                // A joined pair is above this range by now, so what is caught here is a half on
                // its own, which becomes the replacement character.
                if (ch >= 0xD800 && ch <= 0xDFFF)
                    ch = 0xFFFD;
            }
            // Pieces rise in CP, so the story ranges are met in order.
            while (range < m_ranges.size() && cp >= m_ranges[range].end)
                ++range;
            // Past the last story there is nothing left to place.
            if (range == m_ranges.size())
                return;
            if (cp < m_ranges[range].start)
                continue;
            dispatch(m_ranges[range].kind, ch, static_cast<uint32_t>(cp), fc, m_ranges[range].start);
        }
    }
}

void TextWalk::dispatch(StoryKind kind, char32_t ch, uint32_t cp, uint32_t fc, uint64_t story_start)
{
    // The bounds of notes, headers and text boxes count from the start of their own kind of text.
    uint64_t relative = cp - story_start;
    switch (kind) {
    case StoryKind::Main:
        main_char(ch, cp, fc);
        return;
    case StoryKind::Footnotes:
    case StoryKind::Endnotes: {
        bool endnote = kind == StoryKind::Endnotes;
        auto& stories = endnote ? m_stories.endnotes : m_stories.footnotes;
        // A position outside the bounds goes to the first note; the size check drops it when there
        // are no notes.
        size_t index = (endnote ? m_endnote_bounds : m_footnote_bounds).find(relative).value_or(0);
        if (index < stories.size())
            note_char(stories[index], ch, fc, endnote);
        return;
    }
    case StoryKind::Textboxes:
    case StoryKind::HeaderTextboxes: {
        bool header = kind == StoryKind::HeaderTextboxes;
        auto& bounds = header ? m_stories.header_textbox_bounds : m_stories.textbox_bounds;
        auto& stories = header ? m_stories.header_textboxes : m_stories.textboxes;
        size_t index = (header ? m_header_textbox_bounds : m_textbox_bounds).find(relative).value_or(0);
        if (index >= stories.size())
            return;
        // The paragraph mark in the last position of a text box closes the box and makes no
        // paragraph end. With bounds 0 and 12 that is the mark at 11.
        bool last_mark = index + 1 < bounds.size() && relative + 1 == bounds[index + 1];
        if (ch == 2 || (ch == 13 && last_mark))
            return;
        if (ch == 13)
            end_paragraph(stories[index], fc, m_lookup);
        else
            story_char(stories[index], ch, fc);
        return;
    }
    case StoryKind::Headers:
        header_char(ch, relative, fc);
        return;
    case StoryKind::Skipped:
        return;
    }
}

// `cp` counts from the start of the header text here. A position outside the bounds is dropped,
// where a note's would go to the first note.
void TextWalk::header_char(char32_t ch, uint64_t cp, uint32_t fc)
{
    auto index = m_header_bounds.find(cp);
    if (!index || *index >= m_stories.headers.size())
        return;
    Story& story = m_stories.headers[*index];
    switch (ch) {
    case 8:
        // Anchor characters and shapes are matched by order alone, so the counter moves on even
        // when the shape has no text box; otherwise later anchors would get the wrong shape.
        if (m_header_shape < m_stories.header_anchor_shapes.size()) {
            uint32_t shape = m_stories.header_anchor_shapes[m_header_shape++];
            auto textbox = m_stories.header_textbox_of_shape.find(shape);
            if (textbox != m_stories.header_textbox_of_shape.end())
                m_stories.header_anchors.push_back({ *index, story.paragraphs.size() - 1, textbox->second });
        }
        return;
    case 2:
        return;
    case 13:
        end_paragraph(story, fc, m_lookup);
        return;
    default:
        // Fields go through the story's field stack, as in the other stories.
        story_char(story, ch, fc);
        return;
    }
}

// Counts a picture met where none is placed: in a field's result, or in a story other than the
// main one.
void TextWalk::picture_left_out(ChpxRun const& chpx)
{
    if (m_pictures && chpx.has_picture)
        ++m_pictures->not_converted;
}

// Adds to the main story only. A picture that cannot be read is counted and leaves no run.
void TextWalk::picture_char(uint32_t fc)
{
    ChpxRun const& chpx = m_lookup.chpx_at(fc);
    if (!m_pictures || !chpx.has_picture)
        return;
    auto media = read_inline_picture(m_pictures->data, chpx.picture_offset);
    if (!media) {
        ++m_pictures->left_out;
        return;
    }
    DocRun run = make_run(RunContent::Picture, &chpx.run_properties);
    // The index that the picture is about to get, so it has to be read before the push: with three
    // pictures stored, the run holds 3.
    run.value = static_cast<uint32_t>(m_pictures->media.size());
    m_pictures->media.push_back(std::move(*media));
    m_main.open().runs.push_back(std::move(run));
}

// The common path of notes, headers and text boxes; their callers deal with paragraph ends (13)
// and reference characters (2) before they come here.
void TextWalk::story_char(Story& story, char32_t ch, uint32_t fc)
{
    // Cell and row-end marks end their paragraphs, which keep their places in the tables.
    if (ch == 7) {
        end_paragraph(story, fc, m_lookup, 7);
        return;
    }
    ChpxRun const& chpx = m_lookup.chpx_at(fc);
    switch (ch) {
    // 19, 20 and 21 begin, separate and end a field. They are handled before the instruction test
    // so that a field nested in an instruction, and the end of the instruction itself, are seen.
    case 19:
        story.fields.begin(story.open(), chpx.run_properties);
        return;
    case 20:
        story.fields.separate(story.open(), chpx.run_properties);
        return;
    case 21:
        story.fields.end(story.open(), chpx.run_properties);
        return;
    default:
        break;
    }
    // Tested before the picture character, so a 1 inside an instruction is passed on as
    // instruction text and not counted as a picture.
    if (story.fields.in_instruction())
        story.fields.add_instruction_char(ch);
    else if (ch == 1)
        picture_left_out(chpx);
    else
        append_char(story.open(), ch, chpx);
}

void TextWalk::note_char(Story& story, char32_t ch, uint32_t fc, bool endnote)
{
    if (ch == 13) {
        end_paragraph(story, fc, m_lookup);
        return;
    }
    // Inside a note this character stands for the note's own number, so the run carries no value,
    // unlike the reference in the main text.
    if (ch == 2) {
        story.open().runs.push_back(make_run(endnote ? RunContent::EndnoteMark : RunContent::FootnoteMark, &m_lookup.run_properties_at(fc)));
        return;
    }
    story_char(story, ch, fc);
}

void TextWalk::main_char(char32_t ch, uint32_t cp, uint32_t fc)
{
    uint32_t record = m_lookup.chpx_record(fc);
    // Shortcut for plain text: while the formatting record stays the same, the character joins the
    // last run without a property lookup. Control characters, 40, fields and revisions need the
    // full path below, so the tests keep them out.
    if (record == m_text_record && ch >= 0x20 && ch != 40 && m_main.fields.depth() == 0) {
        auto& runs = m_main.open().runs;
        if (!runs.empty() && runs.back().content == RunContent::Text && runs.back().revision == 0) {
            append_text(runs.back().text, ch);
            return;
        }
    }
    // Whatever gets this far may change the open run, so the shortcut stays off until the default
    // branch finds plain text again.
    m_text_record = no_text_run;
    auto& paragraphs = m_main.paragraphs;
    switch (ch) {
    case 11: {
        DocRun run = make_run(RunContent::Break, &m_lookup.run_properties_at(fc));
        run.break_type = BreakType::TextWrapping;
        m_main.open().runs.push_back(std::move(run));
        break;
    }
    // Cell and row ends end their paragraphs too, which keep their place in the tables for
    // the tables to be built from.
    case 7:
    case 13:
    case 12:
        paragraph_end(ch, cp, fc);
        break;
    case 2: {
        bool footnote = true;
        // The position tells the two kinds of note apart; a character at a position in neither
        // list gives no run.
        auto note = m_footnote_of_cp.find(cp);
        if (note == m_footnote_of_cp.end()) {
            footnote = false;
            note = m_endnote_of_cp.find(cp);
            if (note == m_endnote_of_cp.end())
                break;
        }
        DocRun run = make_run(footnote ? RunContent::FootnoteReference : RunContent::EndnoteReference, &m_lookup.run_properties_at(fc));
        // Indexes start at 0, the values at 1: the first footnote gives 1.
        run.value = note->second + 1;
        m_main.open().runs.push_back(std::move(run));
        break;
    }
    case 14: {
        // Ends the paragraph here with no mark format and no section; the paragraph pushed after
        // it begins with a page break and takes the text that follows.
        m_main.open().properties = ParagraphProperties { m_lookup.paragraph_properties_at(fc), std::nullopt, std::nullopt };
        m_main.open().table = table_mark(ch, m_lookup.papx_at(fc));
        DocParagraph next;
        DocRun page = make_run(RunContent::Break, nullptr);
        page.break_type = BreakType::Page;
        next.runs.push_back(std::move(page));
        paragraphs.push_back(std::move(next));
        break;
    }
    case 8:
        // Matched by order, as in header_char: a shape without a text box still uses up its turn.
        if (m_main_shape < m_stories.main_anchor_shapes.size()) {
            uint32_t shape = m_stories.main_anchor_shapes[m_main_shape++];
            auto textbox = m_stories.main_textbox_of_shape.find(shape);
            if (textbox != m_stories.main_textbox_of_shape.end())
                m_stories.main_anchors.emplace_back(paragraphs.size() - 1, textbox->second);
        }
        break;
    case 1:
        // An inline picture outside a field; inside one the character goes to the result.
        if (m_main.fields.depth() == 0) {
            picture_char(fc);
            break;
        }
        // In a field, the default branch gives the character to the instruction or counts its
        // picture as not converted.
        [[fallthrough]];
    default: {
        ChpxRun const& chpx = m_lookup.chpx_at(fc);
        if (ch == 19)
            m_main.fields.begin(m_main.open(), chpx.run_properties);
        else if (ch == 20)
            m_main.fields.separate(m_main.open(), chpx.run_properties);
        else if (ch == 21)
            m_main.fields.end(m_main.open(), chpx.run_properties);
        else if (m_main.fields.in_instruction())
            m_main.fields.add_instruction_char(ch);
        else if (ch == 1)
            picture_left_out(chpx);
        else if (m_main.fields.depth() > 0)
            append_char(m_main.open(), ch, chpx);
        else {
            // Only text outside fields takes part in revisions.
            append_revision_char(m_main.open(), ch, chpx, m_main.open_revision, m_revisions);
            // The same limits as the shortcut at the top, which may continue the run only after a
            // character that was plain text itself.
            if (ch >= 0x20 && ch != 40 && m_main.open_revision == 0)
                m_text_record = record;
        }
        break;
    }
    }
}

// Closes the open paragraph for 7, 12 and 13: sets its properties, its section if one ends here
// and its place in the tables, then opens the next one.
void TextWalk::paragraph_end(char32_t ch, uint32_t cp, uint32_t fc)
{
    // A revision run does not carry on into the next paragraph.
    m_main.open_revision = 0;
    ParagraphProperties properties;
    properties.format = m_lookup.paragraph_properties_at(fc);
    RunFormat mark = m_lookup.run_properties_at(fc);
    DocParagraph& open = m_main.open();
    if (properties.format.has_numbering()) {
        // In a numbered paragraph the mark is bold only if every run is: two bold runs give Bare,
        // one plain run among them gives Unset. all_of is true for no runs at all, hence the
        // has_children test.
        bool all_bold = open.has_children() && std::all_of(open.runs.begin(), open.runs.end(), [](DocRun const& run) {
            return run.has_format && (run.format.bold == Toggle::Bare || run.format.bold == Toggle::On);
        });
        mark.bold = all_bold ? Toggle::Bare : Toggle::Unset;
        mark.bold_cs = all_bold ? Toggle::Bare : Toggle::Unset;
    }
    properties.mark = mark;

    std::optional<DocSection> kept;
    // A section ends just after its last mark, so end_cp 500 matches the mark at 499. The last
    // section is never matched here, as the index stops before it.
    if (m_section_index + 1 < m_sections.size() && m_sections[m_section_index].end_cp == uint64_t { cp } + 1) {
        DocSection const& section = m_sections[m_section_index++];
        // An empty paragraph carries the section itself; one with content leaves it to an empty
        // paragraph of its own, added below.
        if (open.has_children())
            kept = section;
        else
            properties.section = section;
    }
    // A 12 that ended a section is not a page break as well.
    if (ch == 12 && !kept && !properties.section) {
        DocRun page = make_run(RunContent::Break, nullptr);
        page.break_type = BreakType::Page;
        prepend_run(open, std::move(page));
    }
    // `open` refers into the paragraph list, so it has to be finished before the pushes below,
    // which can move the paragraphs.
    open.properties = std::move(properties);
    open.table = table_mark(ch, m_lookup.papx_at(fc));
    if (kept) {
        DocParagraph holder;
        holder.properties = ParagraphProperties { ParaFormat {}, std::nullopt, kept };
        m_main.paragraphs.push_back(std::move(holder));
    }
    m_main.paragraphs.emplace_back();
}

std::vector<DocParagraph> TextWalk::finish_main()
{
    auto paragraphs = std::move(m_main.paragraphs);
    // Each paragraph end opens another paragraph, so the last one in the list has no mark and is
    // taken off.
    if (!paragraphs.empty())
        paragraphs.pop_back();
    if (paragraphs.size() >= 2) {
        // Steps back over trailing paragraphs with neither content nor section; j ends just after
        // the last one that has either.
        size_t j = paragraphs.size();
        while (j > 0 && !paragraphs[j - 1].has_children() && !paragraphs[j - 1].has_section())
            --j;
        // No content here means a section alone. It moves to the paragraph before, and its holder
        // goes: for text, holder, empty, j is 2, the text takes the section and the empty one
        // stays. With j at 1 there is no paragraph before to take it.
        if (j > 1 && !paragraphs[j - 1].has_children()) {
            size_t at = j - 1;
            auto& before = paragraphs[at - 1];
            if (before.properties)
                before.properties->section = std::move(paragraphs[at].properties->section);
            paragraphs.erase(paragraphs.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    return paragraphs;
}

}
