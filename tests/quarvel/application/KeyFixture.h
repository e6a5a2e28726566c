#pragma once

#include "DocumentFixture.h"
#include "SyntheticPages.h"
#include "quarvel/application/DocumentKeys.h"

#include "document/Editor.h"
#include "platform/InputQueue.h"
#include "platform/MemoryPasteboard.h"

#include <string>
#include <vector>

namespace quarvel::app::test {

using platform::InputEvent;
using platform::Key;
using platform::Modifiers;

// Modifiers as the window reports them: Ctrl carries the command bit too.
inline Modifiers const ctrl = Modifiers::ctrl() | Modifiers::command();
inline Modifiers const shift = Modifiers::shift();
inline Modifiers const alt = Modifiers::alt();

inline InputEvent press(Key key, Modifiers modifiers = Modifiers::none())
{
    return InputEvent::key(key, modifiers);
}

// Lays the model out in lines of 30 glyphs (the canvas of a frame's layout step).
inline void lay_out(document::OpenDocument& document)
{
    document.canvas.set_pages(cursor::test::synthetic_pages(document.docx, 30, 40), rendering::monotonic_now());
    document.canvas.rebuild_items();
}

// Three paragraphs, laid out: a line of 10 glyphs above a line of exactly 30, then a paragraph
// of two lines (30 and 9 glyphs); and a footnote of id 1, "A note", shown on the first page.
inline document::OpenDocument laid_out_document()
{
    auto document = document::test::record_with(document::test::paragraph_xml("Short text")
        + document::test::paragraph_xml("abcdefghij klmnopqrs tuvwxyz12")
        + document::test::paragraph_xml("one two three four five six seven eight"));
    cursor::test::set_notes(document.docx, "<w:footnote w:id=\"1\"><w:p><w:r><w:t>A note</w:t></w:r></w:p></w:footnote>");
    lay_out(document);
    return document;
}

// The names of the queued edits' operations, joined by spaces.
inline std::string queued_operations(document::Editor const& editor)
{
    static char const* const names[] = { "InsertText", "PasteHtml", "InsertStyledText", "SplitParagraph", "InsertPageBreak",
        "InsertSectionBreak", "InsertHyperlink", "EditHyperlink", "RemoveHyperlink", "InsertTable", "DeleteTable", "DeleteTableRow",
        "ResizeTableColumn", "SetTableRowHeight", "InsertComment", "DeleteComment", "InsertFootnote", "InsertEndnote", "EditHeader",
        "EditFooter", "DeleteForward", "DeleteBackward", "InsertLineBreak", "InsertTab", "ToggleRunProperties", "SetProperties", "Batch" };
    static_assert(std::size(names) == cursor::EditOp::kind_count);
    std::string text;
    for (auto const& queued : editor.queue()) {
        if (!text.empty())
            text += " ";
        text += names[queued.request.op.kind()];
    }
    return text;
}

// The caret command codes, joined by spaces.
inline std::string command_codes(CaretCommands const& commands)
{
    std::string text;
    for (auto command : commands) {
        if (!text.empty())
            text += " ";
        text += std::to_string(static_cast<int>(command));
    }
    return text;
}

inline platform::InputQueue queue_of(std::vector<InputEvent> const& events, Modifiers held = Modifiers::none())
{
    platform::InputQueue input;
    for (auto const& event : events)
        input.push(event);
    input.set_held_modifiers(held);
    return input;
}

}
