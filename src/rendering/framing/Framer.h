#pragma once

#include "docx/core/BlockId.h"
#include "docx/parts/Docx.h"
#include "docx/parts/PictureLookup.h"
#include "docx/parts/Sections.h"
#include "rendering/Numbered.h"
#include "rendering/framing/BlockReference.h"
#include "rendering/framing/DateFormat.h"
#include "rendering/framing/FramedSection.h"
#include "rendering/text/FontChoice.h"
#include "rendering/text/RunStyle.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quarvel::rendering {

struct Framed;
class StyledBody;
class EmbeddedFonts;
struct CellPlace;
struct TableGrid;
namespace values {
struct BorderValues;
}
struct LayoutContext;

// How a run's text looks: its properties and, for tracked changes, the colour and strike put
// over them.
struct RunLook {
    docx::RPr const* properties { nullptr };
    std::optional<stdx::Color> color;
    bool strike { false };
    // Its characters are shown but counted by no position of the paragraph.
    bool no_position { false };
};

// One framing pass (a whole document, or the blocks of one edit): the horizontal geometry and
// the formatted text segments of blocks, with their list labels, notes and comments. Framing
// reads the document and never changes it; what it cannot resolve is left out.
class Framer {
public:
    Framer(ListLabels const& labels, docx::Docx const& document, LayoutContext& context, bool show_marks, float twips_per_unit, EmbeddedFonts const* embedded_fonts = nullptr);

    // Builds the framed stage of a numbered document. Body paragraphs whose styled content was
    // let go are read through `body`, which must be given when there are any. A long body is
    // framed on up to `threads` threads.
    static FramedDocument frame(Numbered const&, LayoutContext&, bool show_marks, float twips_per_unit, StyledBody* body = nullptr, size_t threads = 1);
    // With `threads` above 1 and `make_framer`, the body's blocks are framed apart on that many
    // framers (`frame_body_apart`); the stage comes out as one framer would leave it.
    FramedDocument frame_document(StyledBody* body = nullptr, size_t threads = 1, std::function<Framer()> const& make_framer = {});
    // A body of fewer blocks is framed on one framer.
    static constexpr size_t body_apart_from = 2048;

    // Block level. Every element gives exactly one block: a paragraph; a table of rows of
    // cells; a group of the children of an anchored drawing, graphic data and every other
    // container (until drawings are framed for themselves); `Empty` for a leaf, for graphic
    // data without content and for whatever lies deeper than `max_block_depth` blocks.
    FramedBlock frame_element(FramedRect, docx::Element const&, docx::Relationships const&);
    std::vector<FramedBlock> frame_elements(FramedRect, std::span<docx::Element const>, docx::Relationships const&);
    FramedBlock frame_group(std::span<docx::Element const>, FramedRect, docx::Relationships const&);
    // A w:tbl: its edges from the given rectangle, its rows with their height rules, its cells
    // with their edges, margins, borders, fills and vertical alignment, and their content.
    FramedBlock frame_table(FramedRect, docx::Tbl const&, docx::Relationships const&);

    // Blocks nest at most this deep; the layout's walks over them recurse as deep.
    static constexpr uint32_t max_block_depth = 256;
    FramedParagraph frame_paragraph(docx::P const&, docx::Relationships const&, float x0, float x1);
    // The paragraph's lines (w:pBdr): each side, between and bar, with its distance; outside
    // the indents of `format`.
    void frame_paragraph_borders(FramedParagraph&, ParagraphFormat const& format, docx::Element const& borders);

    // Inline level: one child of a paragraph; text goes into the paragraph's segments, what
    // does not flow as text comes back as a block.
    std::optional<FramedBlock> frame_inline(FramedParagraph&, docx::Element const&, docx::Relationships const&);
    std::vector<FramedBlock> frame_inline_children(FramedParagraph&, std::span<docx::Element const>, docx::Relationships const&);
    void frame_run_content(std::span<docx::Element const>, FramedParagraph&, RunLook const&, docx::Relationships const&);
    FramedBlock frame_drawing_group(docx::Element const& drawing, docx::Relationships const&, float x0, float x1);
    // A drawing in the line (wp:inline): one object character of its size in the open segment,
    // its content among the segment's inline objects. False for a drawing of another kind.
    bool frame_inline_object(FramedParagraph&, docx::Element const& drawing, docx::Relationships const&);
    // The rectangle a drawing's content is framed into: its extent from (x0, 0), at most a page
    // wide and a text area high; (x0, 0, x1, 0) without an extent.
    FramedRect drawing_rect(docx::Element const& drawing, float x0, float x1) const;

    // Drawings. A floating drawing (wp:anchor) is a group of its children at its offsets, out
    // of the flow; graphic data is a picture (an image in a group, `Empty` when it cannot be
    // read), a shape with text (a group in a group), or a group of whatever else it holds.
    FramedBlock frame_anchor(FramedRect, docx::WpAnchor const&, std::span<docx::Element const> children, docx::Relationships const&);
    FramedBlock frame_graphic_data(FramedRect, std::span<docx::Element const> children, docx::Relationships const&);

    // The incremental path: remove one top-level block of a story, or frame an element again
    // and insert its block. Out-of-range references leave the stage as it is. One framer
    // reframes body blocks in body order, and blocks before the last one it reframed stay as
    // they are meanwhile: the note numbers go on from those of the block before.
    static void remove_block(BlockReference const&, Framed&);
    void reframe_block(BlockReference const&, Framed&, docx::Element const&);
    // The blocks whose notes this framer counted to number the notes of those it framed (tests
    // and benchmarks count the work of an edit).
    uint64_t blocks_counted() const { return m_blocks_counted; }
    // Frames again, in place, the one paragraph that `within` leads to through the rows and
    // cells of a body block's tables (`block` is that block's element); every other framed
    // block stays as it is. False, with nothing changed, when the path does not lead through
    // tables to a paragraph, or when the paragraph holds notes or comments or leaves a field
    // open or closed otherwise than before: what follows it would change too.
    bool reframe_within(BlockReference const&, Framed&, docx::Element const& block, std::span<uint64_t const> within);

    // An edit of many body blocks frames them apart on several framers at once, each block in
    // the state it is expected to meet in body order, then puts them in place in that order;
    // one that meets another state there is framed again in place (`reframe_block`), so the
    // stage comes out as one framer would leave it.
    // What a body block's framing takes from the blocks before it: whether a field is open,
    // and the notes before it.
    struct BodyEntry {
        bool in_field { false };
        uint64_t footnotes { 0 };
        uint64_t endnotes { 0 };

        bool operator==(BodyEntry const&) const = default;
    };
    struct FramedApart {
        FramedBlock block;
        BodyEntry entry;
        // The section whose geometry it was framed in.
        uint64_t section_i { 0 };
        // Its framing numbered notes (what it shows depends on the counts it met).
        bool numbers_notes { false };
        bool in_field_after { false };
    };
    FramedApart frame_apart(Framed const&, uint64_t section_i, docx::Element const&, BodyEntry entry);
    // The same into `block`, a block just made: what its framing met and left.
    struct ApartState {
        BodyEntry entry;
        bool numbers_notes { false };
        bool in_field_after { false };
    };
    ApartState frame_apart_into(FramedBlock& block, FramedSection const&, docx::Element const&, BodyEntry entry);
    // What body block `index` meets from the blocks before it, this framer's field state
    // with the notes counted before it, as `reframe_block` counts them.
    BodyEntry entry_at(Framed&, uint64_t index);
    // Puts a block framed apart in at body block `reference.index` when it meets the state it
    // was framed in and lands in its section; else false, with nothing put in.
    bool place_apart(BlockReference const&, Framed&, FramedApart&);
    // Blocks framed apart go a run of neighbours in one section to a framer, this many at most.
    static constexpr size_t blocks_per_run = 64;
    // Framers on several threads over one layout context.
    void share_font_lookups(std::mutex& lock) { m_fonts.share_lookups(lock); }
    // Framers on several threads over one document: the pictures they frame are read once, into
    // `owner`'s list, under `lock` (which `owner`, framing on no other thread meanwhile, does
    // not take).
    void share_pictures(Framer& owner, std::mutex& lock)
    {
        m_picture_owner = &owner;
        m_picture_lock = &lock;
    }

    // A header or footer part (`root_kind` w:hdr or w:ftr) in the current page geometry; none
    // for an id that names no such part. A part is framed once per page geometry (and field
    // state) and shared by the sections that show it, unless its framing numbers notes; the
    // blocks framed so, over all geometries, are held to `max_part_blocks`, past which the
    // layout stops with std::length_error, as it stops when memory runs out.
    FramedPartBlocks frame_part(std::string const& relationship_id, docx::Kind root_kind);
    static constexpr uint64_t max_part_blocks = 500'000;

    // A border side as drawn: none for nil or none, a point wide without a size, black for
    // auto.
    std::optional<FramedBorder> border(docx::BorderSide const*) const;
    std::optional<FramedBorder> border_of(std::optional<values::BorderValues> const&) const;

    SectionGeometry const& geometry() const { return m_geometry; }
    void set_geometry(SectionGeometry const& geometry) { m_geometry = geometry; }
    bool in_field() const { return m_in_field; }
    uint64_t footnote_count() const { return m_footnote_count; }
    uint64_t endnote_count() const { return m_endnote_count; }

private:
    // While one lives, paragraphs are framed off the section's line grid: the grid lays out
    // the body (its tables included), not headers, footers, notes, comments or drawings.
    class OffTheGrid {
    public:
        explicit OffTheGrid(Framer& framer)
            : m_framer(framer)
            , m_saved(framer.m_on_grid)
        {
            framer.m_on_grid = false;
        }
        ~OffTheGrid() { m_framer.m_on_grid = m_saved; }
        OffTheGrid(OffTheGrid const&) = delete;
        OffTheGrid& operator=(OffTheGrid const&) = delete;

    private:
        Framer& m_framer;
        bool m_saved;
    };

    enum class NoteKind : uint8_t {
        Footnote,
        Endnote,
    };

    void frame_element_into(FramedBlock&, FramedRect, docx::Element const&, docx::Relationships const&);
    // The body's blocks into the sections' bodies, a stretch at a time: each run of neighbours
    // in one section framed apart on a framer of its own from the state the stretch starts in
    // (no field open after the first run), then put in in order. A block that meets another
    // state there, or numbers notes, is framed again on this framer.
    void frame_body_apart(FramedDocument&, StyledBody* body, size_t threads, std::function<Framer()> const& make_framer);
    void frame_element_at_depth(FramedBlock&, FramedRect, docx::Element const&, docx::Relationships const&);
    FramedBlock frame_row(TableGrid&, size_t row_index, docx::Tr const&, docx::Relationships const&);
    // The paragraph that has to end a cell after a nested table takes no line of its own
    // while it is empty, as Word and LibreOffice lay it out.
    static void settle_cell_end(std::vector<FramedBlock>& cell_blocks);
    // Borders resolved between the levels of the table and between neighbouring cells, merged
    // cells joined down their columns, and the borders' widths taken into the rows' heights.
    static void settle_cells(FramedBox& table, std::vector<CellPlace> const&);
    void frame_paragraph_into(FramedParagraph&, docx::P const&, docx::Relationships const&, float x0, float x1);
    float units(double twips) const { return static_cast<float>(twips) / m_twips_per_unit; }
    RunStyle plain_style(std::string text) const;
    RunStyle styled(std::string text, RunLook const&);
    // Appends a run's text in its look without copying it into a style first; text of a field
    // result is generated text, and the mark of a page number's text reaches its format.
    enum class FieldText : uint8_t {
        No,
        Yes,
    };
    void append_run_text(FramedParagraph&, std::string_view text, RunLook const&, FieldText = FieldText::No, bool page_field = false);
    void append_run_stretch(FramedParagraph&, std::string_view text, RunLook const&, FieldText, bool page_field);
    FramedBlock wrapper_group(FramedParagraph const&, std::vector<FramedBlock> children) const;
    // Markers of no size holding the places of characters the model counts and the line does
    // not show (the text of a shape's text box, the branch of alternate content not shown).
    void hold_places(FramedParagraph&, uint64_t count);
    void frame_tab_stops(ParagraphFormat&, docx::Tabs const*, float available, bool hanging);
    TabStops shared_stops(std::span<TabStop const>);
    // One string for each style id paragraphs name.
    stdx::SharedConst<std::string> shared_style(std::string_view id);
    // One record for each format paragraphs take; none for the default one.
    stdx::SharedConst<ParagraphFormat> shared_format(ParagraphFormat);
    // Takes the format of a paragraph framed before for those it frames: a paragraph framed
    // again most often has the format it had or its neighbours have, and shares their record.
    void learn_format(FramedBlock const&);

    void frame_headers_and_footers(FramedSection&, docx::ReferencesInForce const&);
    static bool is_separator(NoteKind, docx::Element const&);
    std::optional<FramedNote> frame_separator(NoteKind);

    // A note's number, in the places of the `counted` characters the model counts for its
    // reference or mark.
    void frame_note_reference(NoteKind, std::optional<int64_t> id, uint64_t counted, FramedParagraph&, RunLook const&);
    void frame_note_mark(NoteKind, FramedParagraph&, RunLook const&);
    // A generated text in the places of `counted` characters: its characters past them continue
    // the last (or take no place when there is none), markers hold the places it leaves.
    void append_in_places(FramedParagraph&, RunStyle const&, uint64_t counted);
    void frame_comment_reference(std::optional<int64_t> id, FramedParagraph&);
    std::optional<FramedBlock> frame_revision(FramedParagraph&, std::span<docx::Element const>, stdx::Color, bool strike, docx::Relationships const&);
    std::optional<FramedBlock> frame_alternate_content(FramedParagraph&, docx::Element const&, docx::Relationships const&);
    // Whether a w:drawing shows a labelled placeholder (a chart, a diagram).
    static bool shows_placeholder(docx::Element const& drawing);
    // Whether elements hold a picture of the package (a DrawingML picture, a VML image).
    static bool holds_picture(std::span<docx::Element const>, int depth = 0);

    FramedImage frame_picture(FramedRect, docx::PicPic const&, docx::Relationships const&);
    // The picture a relationship names, framed into the rectangle; without bytes when it
    // cannot be read.
    FramedImage picture_image(FramedRect, std::optional<std::string_view> relationship_id, docx::Relationships const&);
    // A legacy (VML) shape in the line, of the size its style gives it (a picture, or an
    // object's preview): one object character in the open segment. False for a shape that is
    // placed absolutely, holds text or has no size, and for a picture shape without picture;
    // an embedded object without preview shows a labelled place.
    enum class VmlObject : uint8_t {
        Picture,
        Embedded,
    };
    bool frame_vml_object(FramedParagraph&, std::span<docx::Element const> children, VmlObject, docx::Relationships const&);
    // A box of the rectangle's size with a label in its middle, for what is not drawn.
    FramedBlock placeholder(FramedRect, std::string_view label);
    // The part whose relationships these are, for the picture lookup.
    docx::PictureLookup::Host picture_host(docx::Relationships const&) const;
    // A picture's bytes and the name its texture goes by, read and hashed once per framing
    // pass and shared by every image of it; no bytes when the entry is missing, empty,
    // unreadable or too large.
    struct Picture {
        std::shared_ptr<std::string const> bytes;
        std::string uri;
    };
    Picture const& picture(std::string const& entry);

    docx::PartRoot const& notes_part(NoteKind) const;
    static std::optional<int64_t> note_id(NoteKind, docx::Element const&);
    docx::Element const* find_note(NoteKind, int64_t id);
    docx::Element const* find_comment(int64_t id);
    void count_notes_before(Framed&, uint64_t body_index, bool body);
    // The notes of the headers, footers and body blocks before `body_index` of a framed stage,
    // as last counted.
    struct NotesBefore {
        Framed const* framed { nullptr };
        uint64_t body_index { 0 };
        uint64_t footnotes { 0 };
        uint64_t endnotes { 0 };
    };
    std::optional<NotesBefore> m_notes_before;
    uint64_t m_blocks_counted { 0 };

    std::optional<DateFormat> m_date_format;
    ListLabels const& m_labels;
    docx::Docx const& m_document;
    LayoutContext& m_context;
    // The display mode the run colours are made for.
    DarkMode m_dark_mode;
    FontChooser m_fonts;
    uint64_t m_footnote_count { 0 };
    uint64_t m_endnote_count { 0 };
    uint64_t m_footnote_number { 0 };
    uint64_t m_endnote_number { 0 };
    SectionGeometry m_geometry;
    float m_twips_per_unit;
    // What automatic paragraph spacing stands for: 14 pt, 5 pt where the document's
    // compatibility asks for Word's older rule (w:doNotUseHTMLParagraphAutoSpacing).
    float m_auto_spacing { 0 };
    // The distance between default tab stops (w:defaultTabStop, else half an inch), in twips.
    double m_default_tab_interval { 720 };
    bool m_show_marks;
    bool m_in_field { false };
    // Body paragraphs take the line grid of their section's geometry.
    bool m_on_grid { true };
    // What the character grid adds to each East Asian character of the paragraph being framed.
    float m_character_spacing { 0 };
    // The run properties of the mark of the paragraph being framed: markers holding places take
    // its font, so that a line of nothing else stands as high as the mark alone.
    docx::RPr const* m_mark_properties { nullptr };
    // Note marks framed so far (each shows the number of the note around it).
    uint64_t m_note_marks { 0 };
    uint32_t m_block_depth { 0 };

    // The default tab stops of the last paragraph width framed without stops of its own.
    TabStops m_default_stops;
    // The lists of stops framed, by a hash of their stops: a paragraph whose stops equal one
    // shares it.
    std::unordered_map<uint64_t, std::vector<TabStops>> m_shared_stops;
    std::unordered_map<std::string_view, stdx::SharedConst<std::string>> m_style_ids;
    // The formats framed, by their hash; the last one apart, which the next paragraph most
    // often takes.
    std::unordered_map<uint64_t, std::vector<stdx::SharedConst<ParagraphFormat>>> m_formats;
    stdx::SharedConst<ParagraphFormat> m_last_format;
    float m_default_stops_width { -1 };
    float m_default_stops_origin { 0 };

    // Notes and comments by w:id (the first of each), indexed on first use.
    std::optional<std::unordered_map<int64_t, docx::Element const*>> m_footnotes;
    std::optional<std::unordered_map<int64_t, docx::Element const*>> m_endnotes;
    std::optional<std::unordered_map<int64_t, docx::Element const*>> m_comments;
    // The notes and comments whose content is being framed: one that refers to itself is
    // framed once.
    std::vector<docx::Element const*> m_open_stories;
    std::unordered_map<std::string, Picture> m_pictures;
    Framer* m_picture_owner { nullptr };
    std::mutex* m_picture_lock { nullptr };

    // The header and footer parts framed so far, for the sections after: each with the page
    // geometry and field state it was framed in and the field state it left.
    struct FramedPart {
        std::string relationship_id;
        docx::Kind kind;
        SectionGeometry geometry;
        bool in_field_before;
        bool in_field_after;
        FramedPartBlocks blocks;
    };
    std::vector<FramedPart> m_framed_parts;
    uint64_t m_part_blocks { 0 };
};

// The framers of the threads that frame blocks apart, one a thread, each made on its first
// use: they share `owner`'s font lookups and pictures.
class ThreadFramers {
public:
    ThreadFramers(Framer& owner, std::function<Framer()> make, size_t threads)
        : m_owner(owner)
        , m_make(std::move(make))
        , m_framers(threads)
    {
    }

    Framer& on(size_t thread)
    {
        auto& held = m_framers[thread];
        if (!held) {
            held.emplace(m_make());
            held->share_font_lookups(m_lock);
            held->share_pictures(m_owner, m_lock);
        }
        return *held;
    }

private:
    Framer& m_owner;
    std::function<Framer()> m_make;
    std::mutex m_lock;
    std::vector<std::optional<Framer>> m_framers;
};

}
