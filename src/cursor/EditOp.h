#pragma once

#include "cursor/Cursor.h"
#include "cursor/Formatting.h"
#include "cursor/Identity.h"
#include "cursor/Selection.h"
#include "docx/elements/paragraph/PPr.h"
#include "docx/elements/run/RPr.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quarvel::cursor {

class DecisionTape;
class EditRequest;
struct EditTarget;

// The sections a section change reaches.
enum class SectionScope : uint8_t {
    // Those of the caret or the selection.
    Target,
    WholeDocument,
    // From the caret's on to the last. Unless the caret is at its section's start, a section
    // break goes in there first, so that the text before it keeps its page setup.
    FromCaret,
};

// The properties a SetProperties edit carries: run properties (for the runs of the caret or
// range), paragraph properties (its paragraphs), section properties (its sections, or those
// of its scope) or a whole settings record (of which w:gutterAtTop and w:evenAndOddHeaders are
// applied). Held as the property element itself, so a copy is explicit. Run, paragraph and
// section changes may instead hold a patch: only what a dialog changed, down to single
// attributes.
class PropertyChange {
public:
    enum class Kind : uint8_t {
        Run,
        Paragraph,
        Section,
        Settings,
    };

    static PropertyChange run(docx::RPr);
    static PropertyChange paragraph(docx::PPr);
    static PropertyChange section(docx::SectPr);
    static PropertyChange settings(docx::Settings);
    static PropertyChange run_patch(RunFormatPatch);
    static PropertyChange paragraph_patch(ParagraphFormatPatch);
    static PropertyChange section_patch(SectionFormatPatch, SectionScope);

    Kind kind() const { return m_kind; }
    // The properties of the change's kind; null for another kind or a patch.
    docx::RPr const* run_properties() const { return as<docx::RPr>(); }
    docx::PPr const* paragraph_properties() const { return as<docx::PPr>(); }
    docx::SectPr const* section_properties() const { return as<docx::SectPr>(); }
    docx::Settings const* settings_record() const { return as<docx::Settings>(); }
    // The patch a run (paragraph) change applies: the one held, or the one its properties give.
    RunFormatPatch run_format_patch() const;
    ParagraphFormatPatch paragraph_format_patch() const;
    SectionFormatPatch section_format_patch() const;
    SectionScope section_scope() const { return m_section_scope; }

    PropertyChange clone() const;

private:
    PropertyChange(Kind kind, std::optional<docx::Element> properties)
        : m_kind(kind)
        , m_properties(std::move(properties))
    {
    }

    template<typename Record>
    Record const* as() const
    {
        return m_properties ? m_properties->as<Record>() : nullptr;
    }

    Kind m_kind;
    std::optional<docx::Element> m_properties;
    // A patch is never changed once made, so copies share it.
    std::shared_ptr<RunFormatPatch const> m_run_patch;
    std::shared_ptr<ParagraphFormatPatch const> m_paragraph_patch;
    std::shared_ptr<SectionFormatPatch const> m_section_patch;
    SectionScope m_section_scope { SectionScope::Target };
};

// The payloads of the edit operations, one per kind, in tag order.
namespace edit {
struct InsertText {
    std::string text;
};
struct PasteHtml {
    // The clipboard's plain text and its HTML fragment.
    std::string text;
    std::optional<std::string> html;
};
struct InsertStyledText {
    std::optional<docx::Element> run_properties; // of kind RPr
    std::string text;
};
struct SplitParagraph { };
struct InsertPageBreak { };
struct InsertSectionBreak { };
struct InsertHyperlink {
    std::string text; // shown
    std::string address;
};
struct EditHyperlink {
    std::string text;
    std::string address;
};
struct RemoveHyperlink { };
struct InsertTable {
    uint32_t rows { 0 };
    uint32_t columns { 0 };
};
struct DeleteTable { };
struct DeleteTableRow { };
struct ResizeTableColumn {
    Cursor pointer; // in a table cell, with its border side
    int32_t delta { 0 }; // twips
};
struct SetTableRowHeight {
    Cursor pointer;
    int32_t height { 0 }; // twips
};
struct InsertComment { };
struct DeleteComment { };
struct InsertFootnote { };
struct InsertEndnote { };
struct EditHeader { };
struct EditFooter { };
struct DeleteForward { };
struct DeleteBackward { };
struct InsertLineBreak { };
struct InsertTab { };
struct ToggleRunProperties {
    docx::Element run_properties; // of kind RPr: the properties to toggle
};
struct SetProperties {
    PropertyChange change;
};
struct Batch {
    std::vector<EditRequest> requests; // applied in order
};
}

// One edit of a document's content. A plain value: an applier consumes it; a copy (the
// history keeps one of each request) is made with clone().
class EditOp {
public:
    using Payload = std::variant<edit::InsertText, edit::PasteHtml, edit::InsertStyledText, edit::SplitParagraph, edit::InsertPageBreak,
        edit::InsertSectionBreak, edit::InsertHyperlink, edit::EditHyperlink, edit::RemoveHyperlink, edit::InsertTable, edit::DeleteTable,
        edit::DeleteTableRow, edit::ResizeTableColumn, edit::SetTableRowHeight, edit::InsertComment, edit::DeleteComment, edit::InsertFootnote,
        edit::InsertEndnote, edit::EditHeader, edit::EditFooter, edit::DeleteForward, edit::DeleteBackward, edit::InsertLineBreak, edit::InsertTab,
        edit::ToggleRunProperties, edit::SetProperties, edit::Batch>;
    static constexpr size_t kind_count = 27;

    // Defined where a request is a complete type (a batch holds requests).
    EditOp(Payload payload);
    EditOp(EditOp&&) noexcept;
    EditOp& operator=(EditOp&&) noexcept;
    ~EditOp();
    EditOp(EditOp const&) = delete;
    EditOp& operator=(EditOp const&) = delete;

    // The tag (0 InsertText ... 26 Batch).
    size_t kind() const { return m_payload.index(); }
    Payload const& payload() const { return m_payload; }
    Payload& payload() { return m_payload; }
    template<typename T>
    T const* get() const { return std::get_if<T>(&m_payload); }

    // A deep copy, the requests of a batch included.
    EditOp clone() const;

    // Applies an edit at a caret; gives the new caret, or nothing when the caret is to stay
    // where it was. An edit whose target is missing changes nothing. What the edit decides
    // from outside the request (a comment's date, a toggle's patch) comes from the tape when
    // it replays, else is decided and written to it.
    static std::optional<Cursor> apply_at_caret(EditOp, docx::Docx&, Cursor caret, Identity, DecisionTape&);
    // Applies an edit over a range (its two cursors in stored order): most kinds remove the
    // range and apply at its start; formatting applies to the range. Gives the new selection
    // target, or nothing when the selection stays.
    static std::optional<EditTarget> apply_to_range(EditRequest, docx::Docx&, Cursor first, Cursor second, Identity, DecisionTape&);

private:
    Payload m_payload;
};

// Where an edit applies: a caret, or a range of two cursors in the order the selection holds
// them (either may be the earlier; range operations order them with the cursor order).
struct EditTarget {
    enum class Kind : uint8_t {
        Caret,
        Range,
    };
    Kind kind { Kind::Caret };
    Cursor first;
    Cursor second; // a range's second end; unused for a caret

    static EditTarget caret(Cursor cursor) { return EditTarget { Kind::Caret, std::move(cursor), {} }; }
    static EditTarget range(Cursor first, Cursor second) { return EditTarget { Kind::Range, std::move(first), std::move(second) }; }

    bool is_range() const { return kind == Kind::Range; }
    // The earlier and the later end of a range.
    Cursor const& start() const { return is_range() && second < first ? second : first; }
    Cursor const& end() const
    {
        if (!is_range())
            return first;
        return second < first ? first : second;
    }

    bool operator==(EditTarget const&) const = default;
};

// The target a queued edit takes from a document's selection: its range when one is selected,
// else the document's caret (not the selection's primary end).
EditTarget target_of(Selection const&, Cursor const& caret);

// One queued edit. `explicit_position`: the request carries its own caret; when clear and the
// target is a caret, the document's current caret replaces it before applying.
class EditRequest {
public:
    EditRequest(EditTarget target, EditOp op, bool explicit_position = false)
        : target(std::move(target))
        , op(std::move(op))
        , explicit_position(explicit_position)
    {
    }
    EditRequest(EditRequest&&) noexcept = default;
    EditRequest& operator=(EditRequest&&) noexcept = default;

    EditRequest clone() const { return EditRequest(target, op.clone(), explicit_position); }

    EditTarget target;
    EditOp op;
    bool explicit_position { false };
};

}
