#pragma once

#include "doc/DocModel.h"
#include "doc/FcIndex.h"
#include "doc/Formats.h"
#include "doc/PropertyPages.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::doc {

// The text of a story as the walk builds it, in plain values; made into DOCX paragraphs once
// the story is finished (DocxRecords.h).

enum class RunContent : uint8_t {
    Text,
    Tab,
    Break,
    FieldBegin,
    FieldSeparate,
    FieldEnd,
    Instruction,
    FootnoteReference,
    EndnoteReference,
    FootnoteMark,
    EndnoteMark,
    Symbol,
    NoBreakHyphen,
    SoftHyphen,
    // An inline picture: `value` is its index among the model's pictures.
    Picture,
};

enum class BreakType : uint8_t {
    Page,
    Column,
    TextWrapping,
};

// One DOCX run with one child (a text, which grows, or one mark).
struct DocRun {
    RunContent content { RunContent::Text };
    BreakType break_type { BreakType::Page };
    // A run without properties has no w:rPr at all.
    bool has_format { true };
    RunFormat format;
    // The revision container (ins or del) that holds the run, counted from 1; 0 for none.
    uint32_t revision { 0 };
    // The note id of a reference; the font number and character of a symbol; a picture's index.
    uint32_t value { 0 };
    uint16_t symbol_font { no_font };
    std::string text;
};

struct ParagraphProperties {
    ParaFormat format;
    // The paragraph mark's run properties.
    std::optional<RunFormat> mark;
    std::optional<DocSection> section;

    bool operator==(ParagraphProperties const&) const = default;
};

struct ParagraphPropertiesHash {
    size_t operator()(ParagraphProperties const& properties) const
    {
        size_t hash = FormatHash {}(properties.format);
        if (properties.mark)
            FormatHash::mix(hash, FormatHash {}(*properties.mark));
        if (properties.section)
            FormatHash::mix(hash, uint64_t { properties.section->end_cp } | uint64_t { properties.section->page_width } << 32);
        return hash;
    }
};

// Where a paragraph stands in the tables: how deep (0 outside any) and whether its mark ends a
// cell or a row (whose properties the row-end mark gives).
enum class TableEnd : uint8_t {
    None,
    Cell,
    Row,
};

struct TableMark {
    uint32_t depth { 0 };
    TableEnd end { TableEnd::None };
    std::shared_ptr<RowFormat const> row;
};

// The place in the tables of a paragraph that the character `mark` (a cell mark 7, a
// paragraph mark 13 or another end) ends, from the paragraph's properties.
TableMark table_mark(char32_t mark, PapxRun const&);

struct DocParagraph {
    std::vector<DocRun> runs;
    std::optional<ParagraphProperties> properties;
    TableMark table;

    bool has_children() const { return !runs.empty(); }
    bool has_section() const { return properties && properties->section; }
};

enum class RevisionKind : uint8_t {
    None,
    Inserted,
    Deleted,
};

// A revision container: what it marks and by whom.
struct Revision {
    RevisionKind kind { RevisionKind::None };
    uint16_t author { 0xFFFF };
    uint32_t date { 0 };
    bool operator==(Revision const&) const = default;
};

// The revision containers of the whole document; container k is element k - 1, so its
// number is unique and serves as its w:id.
using Revisions = std::vector<Revision>;

// The field characters of a story: each open field with its instruction, so a field nested in
// another's instruction keeps the outer instruction on both sides of it. Stray separators and
// ends are ignored; fields nested beyond `max_depth` are dropped, their text kept.
class FieldStack {
public:
    static constexpr size_t max_depth = 64;

    void begin(DocParagraph&, RunFormat const&);
    void separate(DocParagraph&, RunFormat const&);
    void end(DocParagraph&, RunFormat const&);

    size_t depth() const { return m_frames.size(); }
    bool in_instruction() const { return !m_frames.empty() && m_frames.back().in_instruction; }
    void add_instruction_char(char32_t);

private:
    void flush_instruction(DocParagraph&, RunFormat const&);

    struct Frame {
        bool in_instruction { true };
        std::string instruction;
    };
    std::vector<Frame> m_frames;
    size_t m_dropped { 0 };
};

// A story under construction: its paragraphs (the last is the open one), its fields and the
// revision container open in the open paragraph.
struct Story {
    std::vector<DocParagraph> paragraphs { DocParagraph {} };
    FieldStack fields;
    uint32_t open_revision { 0 };

    DocParagraph& open() { return paragraphs.back(); }
};

// The run and paragraph properties at file positions, through indexes built once.
class PropertyLookup {
public:
    PropertyLookup(std::vector<ChpxRun> const&, std::vector<PapxRun> const&);

    // The index of the character record at `fc` (FcIndex::none for none), and the record.
    uint32_t chpx_record(uint32_t fc);
    ChpxRun const& chpx_at(uint32_t fc);
    PapxRun const& papx_at(uint32_t fc);
    RunFormat const& run_properties_at(uint32_t fc) { return chpx_at(fc).run_properties; }
    ParaFormat const& paragraph_properties_at(uint32_t fc) { return papx_at(fc).paragraph_properties; }

private:
    std::vector<ChpxRun> const& m_chpx;
    std::vector<PapxRun> const& m_papx;
    FcIndex m_chpx_index;
    FcIndex m_papx_index;
    FcIndex::Cursor m_chpx_cursor;
    FcIndex::Cursor m_papx_cursor;
};

// Appends a character to a text as UTF-8.
void append_text(std::string&, char32_t);

// Adds a character to the paragraph: a tab, a non-breaking or optional hyphen (30, 31) and a
// symbol (40 with a symbol mark) as runs of their own, other text joined to the last run when
// its properties are equal. Other C0 controls are dropped.
void append_char(DocParagraph&, char32_t, ChpxRun const&, uint32_t revision = 0);

// As append_char, inside an ins or del container when the properties mark a revision; a new
// container opens when the revision or its author or date changes, or when something other
// than the container came last.
void append_revision_char(DocParagraph&, char32_t, ChpxRun const&, uint32_t& open_revision, Revisions&);

// Gives the open paragraph its properties at the mark (with the mark's run properties) and its
// place in the tables, and opens a new one. `mark` is the character that ends it (13 or 7).
void end_paragraph(Story&, uint32_t fc, PropertyLookup&, char32_t mark = 13);

// Inserts a run as the first of the paragraph.
void prepend_run(DocParagraph&, DocRun);

DocRun make_run(RunContent, RunFormat const* format);

}
