/*
 * Turns the children of a run into text, markers and objects of the paragraph being framed. Text
 * is cut into stretches by script, each stretch gets its style, and symbol fonts and capitals are
 * mapped before it reaches the open segment. References to notes and comments also frame the
 * content they point to, which leads back into paragraph framing, so a stack of open stories stops
 * a story from framing itself again. Throughout, the positions in the framed text are kept in step
 * with the characters the document model counts, even where the text shown is longer or shorter.
 * The open field flag and the note counters live in the framer and carry over from run to run, so
 * runs have to be framed in document order.
 */
#include "docx/core/GenericElement.h"
#include "docx/core/Element.h"
#include "docx/core/Kind.h"
#include "docx/core/ShapeRecords.h"
#include "docx/elements/comments/Comment.h"
#include "docx/elements/fields/FldChar.h"
#include "docx/elements/notes/Endnote.h"
#include "docx/elements/notes/Footnote.h"
#include "docx/elements/notes/NoteReference.h"
#include "docx/elements/paragraph/P.h"
#include "docx/elements/paragraph/Tab.h"
#include "docx/elements/run/RunMarks.h"
#include "docx/elements/run/T.h"
#include "docx/parts/Archive.h"
#include "docx/parts/CountedCharacters.h"
#include "docx/parts/Relationships.h"
#include "rendering/LayoutContext.h"
#include "rendering/NumberingState.h"
#include "rendering/RecordValues.h"
#include "rendering/framing/Framer.h"
#include "rendering/text/CaseMapping.h"
#include "rendering/text/SymbolEncoding.h"
#include "stdx/Utf8.h"

#include <algorithm>

namespace quarvel::rendering {

namespace {

// Endnotes are numbered i, ii, iii, ...; past the Roman numerals, in decimal.
std::string endnote_number_text(uint64_t number)
{
    return format_list_number(number, docx::ST_NumberFormat::LowerRoman);
}

// A scope in which a note's or comment's content is being framed; a reference inside it to
// the same note or comment frames no content again.
class OpenStory {
public:
    OpenStory(std::vector<docx::Element const*>& open, docx::Element const* story)
        : m_open(open)
    {
        m_open.push_back(story);
    }
    // Removes the last entry, whichever it is, so scopes must close in the reverse order of
    // opening, as local variables do. Copying is deleted because a copy would remove a second
    // entry.
    ~OpenStory() { m_open.pop_back(); }
    OpenStory(OpenStory const&) = delete;
    OpenStory& operator=(OpenStory const&) = delete;

private:
    std::vector<docx::Element const*>& m_open;
};

}

// The look is applied after the run's properties, so its colour replaces theirs. Its strike can
// turn the line on but not off.
RunStyle Framer::styled(std::string text, RunLook const& look)
{
    RunStyle style = plain_style(std::move(text));
    style.apply_run_properties(look.properties, m_fonts);
    if (look.color)
        style.color = look.color;
    if (look.strike)
        style.strikethrough = true;
    return style;
}

namespace {

size_t code_points(std::string_view text)
{
    size_t count = 0;
    for (size_t offset = 0; offset < text.size(); ++count) {
        // A byte that cannot be decoded counts as one character, so the loop always moves on.
        // append_upper_case steps through the text by the same rule.
        auto decoded = stdx::decode_utf8(text, offset);
        offset += decoded ? decoded->length : 1;
    }
    return count;
}

// A text in capitals. A character that becomes several (ß as SS) keeps its first one in the
// run's format; the others continue it, so that they take no position of their own.
void append_upper_case(FramedSegment& segment, std::string_view text, RunFormat const& format)
{
    std::string upper = upper_case(text);
    // When the counts agree the text goes in as one run. The slower walk below is for text that
    // grows or shrinks in capitals.
    if (code_points(upper) == code_points(text)) {
        segment.append_run(upper, format);
        return;
    }
    RunFormat continued = format;
    continued.continues_character = true;
    std::string pending;
    for (size_t offset = 0; offset < text.size();) {
        auto decoded = stdx::decode_utf8(text, offset);
        size_t const length = decoded ? decoded->length : 1;
        // Each character is mapped alone to know which capitals came from it. For "aßb" the runs
        // are "AS" in the given format, "S" as a continuation and "B" in the given format again:
        // four letters that take three positions.
        std::string const character = upper_case(text.substr(offset, length));
        offset += length;
        auto first = stdx::decode_utf8(character, 0);
        size_t const first_length = first ? first->length : std::min<size_t>(1, character.size());
        pending.append(character, 0, first_length);
        if (first_length < character.size()) {
            // What is pending goes in first, so that the continuation directly follows the
            // character it belongs to.
            segment.append_run(pending, format);
            pending.clear();
            segment.append_run(std::string_view(character).substr(first_length), continued);
        }
    }
    if (!pending.empty())
        segment.append_run(pending, format);
}

// Text in a symbol font shows the font's characters (Symbol's bullet, Wingdings' squares and
// arrows) in faces that have them.
[[gnu::noinline]] void append_symbol_text(FramedSegment& segment, std::string_view text, RunFormat format, SymbolFont font, bool capitals)
{
    // Mapping the font's codes comes before the capitals, so the case mapping sees the characters
    // that will be shown.
    std::string const symbols = map_symbol_font_text(font, text);
    if (capitals)
        append_upper_case(segment, symbols, format);
    else
        segment.append_run(symbols, std::move(format));
}

}

void Framer::append_run_text(FramedParagraph& paragraph, std::string_view text, RunLook const& look, FieldText field_text, bool page_field)
{
    // A run's East Asian characters take the fonts of their own slot: a run that mixes them
    // with other text is framed a stretch at a time.
    do {
        // The length must be at least 1 for text that is not empty, or the loop would not end, and
        // no more than the text's size. The loop body runs once even for empty text, so
        // append_run_stretch is still called.
        size_t const length = east_asian_stretch_length(text);
        append_run_stretch(paragraph, text.substr(0, length), look, field_text, page_field);
        text.remove_prefix(length);
    } while (!text.empty());
}

// Appends text that takes its fonts from one slot. Later settings override earlier ones: the run's
// properties, then the look, then the colour for field text. The text is passed to
// apply_run_properties along with the properties, and the capitals to use come back from it.
void Framer::append_run_stretch(FramedParagraph& paragraph, std::string_view text, RunLook const& look, FieldText field_text, bool page_field)
{
    RunStyle style = plain_style({});
    auto capitals = style.apply_run_properties(text, look.properties, m_fonts);
    if (look.color)
        style.color = look.color;
    if (look.strike)
        style.strikethrough = true;
    // Applies to text that the caller marks as field text, which frame_run_content does for w:t
    // alone; tabs, line breaks and deleted text inside a field keep the run's colour.
    if (field_text == FieldText::Yes && m_in_field) {
        style.color = reference_color;
        style.glyph_kind = static_cast<uint8_t>(GlyphKind::Generated);
    }
    style.page_field = page_field;
    // The segment is opened before the size is tested, so a run with a font size of 0 adds no text
    // but still has its segment.
    FramedSegment& segment = paragraph.open_segment();
    if (style.font_size == 0)
        return;
    RunFormat format = style.to_format(m_dark_mode);
    // Set by the paragraph for as long as it is being framed, and 0 when it does not snap to the
    // grid.
    format.east_asian_spacing = m_character_spacing;
    format.no_position = look.no_position;
    if (auto const font = symbol_font_of(style.font_family); font != SymbolFont::None) [[unlikely]] {
        append_symbol_text(segment, text, std::move(format), font, capitals == RunStyle::Capitals::Upper);
        return;
    }
    if (capitals == RunStyle::Capitals::Upper)
        append_upper_case(segment, text, format);
    else
        segment.append_run(text, format);
}

// Handles the children in order and appends each to the open segment. A kind without a case of its
// own is first tried as a character the model does not count, and then handed to frame_inline,
// whose block, if any, is added at once.
void Framer::frame_run_content(std::span<docx::Element const> children, FramedParagraph& paragraph, RunLook const& look, docx::Relationships const& relationships)
{
    for (auto const& child : children) {
        switch (child.kind()) {
        case docx::Kind::T: {
            auto const& text = *child.as<docx::T>();
            append_run_text(paragraph, values::text_of(text), look, FieldText::Yes, text.marked());
            break;
        }
        case docx::Kind::DelText:
            append_run_text(paragraph, values::text_of(*child.as<docx::DelText>()), look);
            break;
        case docx::Kind::Tab:
            append_run_text(paragraph, "\t", look);
            break;
        case docx::Kind::Br: {
            auto kind = child.as<docx::Br>()->kind();
            // A page or column break leaves an empty marker and closes the segment, while other
            // breaks are a newline within it. open_segment comes before close so that the last
            // index is that of an open segment.
            if (kind == docx::ST_BrType::Page || kind == docx::ST_BrType::Column) {
                RunStyle marker = plain_style("");
                marker.glyph_kind = static_cast<uint8_t>(GlyphKind::EmptyMarker);
                paragraph.append_run_style(marker, m_dark_mode);
                paragraph.open_segment();
                paragraph.close(paragraph.segments.size() - 1, kind == docx::ST_BrType::Column);
                break;
            }
            append_run_text(paragraph, "\n", look);
            break;
        }
        case docx::Kind::Sym: {
            // A symbol in its own font, at the run's size and in its colour: the font's character
            // where it has one, else the code itself; a code that is no character shows "?".
            auto const& symbol = *child.as<docx::Sym>();
            std::string const name = symbol.font.present() ? values::plain(symbol.font.text()) : std::string("Times New Roman");
            char32_t const code = symbol.code();
            char32_t character = symbol_font_character(symbol_font_named(name), code).value_or(code);
            if (character < 0x20 || (character >= 0xD800 && character <= 0xDFFF))
                character = U'?';
            std::string text;
            stdx::append_utf8(text, character);
            RunStyle style = styled(std::move(text), look);
            // The run's properties are resolved first because the family is chosen by bold and
            // italic. When no family is found, the run's own font stays.
            if (auto family = m_fonts.family(name, style.bold, style.italic))
                style.font_family = std::move(*family);
            paragraph.append_run_style(style, m_dark_mode);
            break;
        }
        case docx::Kind::FldChar: {
            // Begin and End alone change the flag, so it stays on across the separator, and across
            // runs and paragraphs until the end.
            auto type = child.as<docx::FldChar>()->char_type();
            if (type == docx::ST_FldCharType::End)
                m_in_field = false;
            else if (type == docx::ST_FldCharType::Begin)
                m_in_field = true;
            break;
        }
        // A field's instruction is not shown and adds nothing to the segment.
        case docx::Kind::InstrText:
            break;
        case docx::Kind::FootnoteReference:
            frame_note_reference(NoteKind::Footnote, child.as<docx::FootnoteReference>()->id(), docx::counted_characters(child), paragraph, look);
            break;
        case docx::Kind::EndnoteReference:
            frame_note_reference(NoteKind::Endnote, child.as<docx::EndnoteReference>()->id(), docx::counted_characters(child), paragraph, look);
            break;
        case docx::Kind::FootnoteRef:
            frame_note_mark(NoteKind::Footnote, paragraph, look);
            break;
        case docx::Kind::EndnoteRef:
            frame_note_mark(NoteKind::Endnote, paragraph, look);
            break;
        case docx::Kind::CommentReference:
            frame_comment_reference(child.as<docx::CommentReference>()->id(), paragraph);
            break;
        default: {
            if (auto character = docx::uncounted_character(child); !character.empty()) {
                // The model counts no character for it: the caret passes it.
                RunLook uncounted = look;
                uncounted.no_position = true;
                append_run_text(paragraph, character, uncounted);
                break;
            }
            if (auto block = frame_inline(paragraph, child, relationships))
                paragraph.add_object(std::move(*block));
            break;
        }
        }
    }
}

// Numbers the reference, records the note with its place and content, and then appends the number
// itself. A note that cannot be found still gets a number and an entry without blocks.
void Framer::frame_note_reference(NoteKind kind, std::optional<int64_t> id, uint64_t counted, FramedParagraph& paragraph, RunLook const& look)
{
    bool const footnote = kind == NoteKind::Footnote;
    uint64_t const count = ++(footnote ? m_footnote_count : m_endnote_count);
    RunStyle style = styled(footnote ? std::to_string(count) : endnote_number_text(count), look);
    // The anchor counts code points, not bytes, and is taken before the number is appended, so it
    // points to the place just in front of it.
    uint64_t const anchor = stdx::count_code_points(paragraph.open_segment().text);
    uint64_t const segment = paragraph.segments.size() - 1;
    // Raised before the content is framed, because frame_note_mark reads this number for the mark
    // inside the note.
    ++(footnote ? m_footnote_number : m_endnote_number);

    FramedNote note;
    docx::Element const* found = id ? find_note(kind, *id) : nullptr;
    // A reference to a separator shows its number, and the separator is no note of the text.
    bool const separator = found && (footnote ? values::is_separator_kind_note(*found->as<docx::Footnote>()) : values::is_separator_kind_note(*found->as<docx::Endnote>()));
    if (found && !separator) {
        note.id = *id;
        note.anchor = anchor;
        note.segment = segment;
        // A note that refers to itself finds itself on the stack here: it keeps its id and anchor
        // but gets no blocks, which ends the recursion.
        if (std::find(m_open_stories.begin(), m_open_stories.end(), found) == m_open_stories.end()) {
            OpenStory open(m_open_stories, found);
            OffTheGrid const off(*this);
            note.blocks = frame_elements(m_geometry.content, values::children(*found), notes_part(kind).relationships);
        }
    }
    if (!separator)
        (footnote ? paragraph.extras().footnotes : paragraph.extras().endnotes).push_back(std::move(note));

    style.color = reference_color;
    style.glyph_kind = static_cast<uint8_t>(GlyphKind::Generated);
    style.vertical_align = 1;
    append_in_places(paragraph, style, counted);
}

void Framer::frame_note_mark(NoteKind kind, FramedParagraph& paragraph, RunLook const& look)
{
    ++m_note_marks;
    // Shows the number of the latest reference, so the note's content has to be framed while its
    // own reference is still the last one counted.
    RunStyle style = styled(kind == NoteKind::Footnote ? std::to_string(m_footnote_number) : endnote_number_text(m_endnote_number), look);
    style.color = reference_color;
    style.glyph_kind = static_cast<uint8_t>(GlyphKind::Generated);
    style.vertical_align = 1;
    // The model counts a mark as one character.
    append_in_places(paragraph, style, 1);
}

// Appends generated text so that it takes exactly the number of positions the model counts for it.
// Text that is too short is padded with held places; text that is too long has its rest marked as
// taking none.
void Framer::append_in_places(FramedParagraph& paragraph, RunStyle const& style, uint64_t counted)
{
    // Nothing is shown at a font size of 0, but the model still counts the characters, so their
    // places are held.
    if (style.font_size == 0) {
        hold_places(paragraph, counted);
        return;
    }
    uint64_t const shown = stdx::count_code_points(style.text);
    if (shown <= counted) {
        paragraph.append_run_style(style, m_dark_mode);
        hold_places(paragraph, counted - std::min(counted, shown));
        return;
    }
    // The head is the part that takes positions. For "12" counted as one character, "1" is the
    // head and "2" continues it. With a count of 0 there is no head, and the whole text is marked
    // as having no position.
    size_t head = 0;
    for (uint64_t k = 0; k < counted && head < style.text.size(); ++k) {
        auto decoded = stdx::decode_utf8(style.text, head);
        head += decoded ? decoded->length : 1;
    }
    RunFormat format = style.to_format(m_dark_mode);
    FramedSegment& segment = paragraph.open_segment();
    if (head > 0)
        segment.append_run(std::string_view(style.text).substr(0, head), format);
    (head > 0 ? format.continues_character : format.no_position) = true;
    segment.append_run(std::string_view(style.text).substr(head), format);
}

// Records where the comment is anchored and frames its header and content. The empty marker at the
// end is appended in each case, even without an id or a comment to match it.
void Framer::frame_comment_reference(std::optional<int64_t> id, FramedParagraph& paragraph)
{
    if (id) {
        FramedComment& entry = paragraph.comment_entry(*id);
        entry.anchor = stdx::count_code_points(paragraph.open_segment().text);
        entry.segment = paragraph.segments.size() - 1;
        docx::Element const* found = find_comment(*id);
        // A comment already being framed further up gets its anchor but no content, as with notes.
        if (found && std::find(m_open_stories.begin(), m_open_stories.end(), found) == m_open_stories.end()) {
            OpenStory open(m_open_stories, found);
            OffTheGrid const off(*this);
            auto const& comment = *found->as<docx::Comment>();
            std::optional<std::string> date;
            // The header carries a date just when the comment's date can be parsed and the framer
            // has a date format; a missing author becomes an empty name.
            if (auto parsed = comment.parsed_date(); parsed && m_date_format)
                date = m_date_format->format(*parsed);
            docx::P header = values::comment_header_paragraph(values::plain(comment.author().value_or("")), std::move(date));
            // The comment is framed 4 units in from each side of the paragraph it is anchored in,
            // while its vertical range is that of the page content.
            float const x0 = paragraph.x0 + 4;
            float const x1 = paragraph.x1 - 4;
            auto const& relationships = m_document.document.relationships;
            entry.header = std::make_shared<FramedParagraph const>(frame_paragraph(header, relationships, x0, x1));
            auto blocks = frame_elements(FramedRect { x0, m_geometry.content.y0, x1, m_geometry.content.y1 }, comment.children, relationships);
            for (auto& block : blocks)
                entry.blocks.push_back(std::move(block));
        }
    }
    RunStyle marker = plain_style("");
    marker.glyph_kind = static_cast<uint8_t>(GlyphKind::EmptyMarker);
    paragraph.append_run_style(marker, m_dark_mode);
}

}
