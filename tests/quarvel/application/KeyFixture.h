#pragma once

#include "DocumentFixture.h"
#include "SyntheticPages.h"
#include "quarvel/application/DocumentKeys.h"
#include "quarvel/application/FrameShortcuts.h"

#include "quarvel/DocumentManager.h"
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

// Every document of these tests is shown in its pane, as the documents the keys act on are:
// the frame lays it out.
inline bool shown_in_its_pane(document::DocumentHandle const&)
{
    return true;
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

// The steps' commands by their names in the table ("text" for typed text), joined by spaces.
inline std::string step_names(DocumentSteps const& steps)
{
    std::string text;
    for (auto const& step : steps) {
        if (!text.empty())
            text += " ";
        text += step.command ? command_entry(*step.command).name : "text";
    }
    return text;
}

// The frame's keys for one focused document, as the frame's shortcuts take them: the document's
// steps are appended, not run.
inline FrameCommands take_document_keys(document::Editor& editor, DocumentSteps& steps, platform::Pasteboard& pasteboard, platform::InputQueue const& input,
    document::DocumentHandle const& handle, CanvasFocus focus = CanvasFocus::Yes)
{
    app::DocumentManager documents;
    documents.focus(handle);
    DocumentViews views;
    SearchBar find_bar;
    SearchBar search_panel;
    std::optional<ToolPanel> tool;
    bool assistant_open = false;
    ComparisonTexts comparison;
    FrameCommands commands;
    ShortcutFrame frame;
    frame.canvas_focus = focus;
    frame.content_height = 700;
    // The frame takes its events out of its queue: a copy, so that the caller's stays.
    platform::InputQueue taken = input;
    handle_frame_shortcuts({ documents, views, editor, steps, pasteboard, find_bar, search_panel, tool, assistant_open, comparison, commands }, taken, frame);
    return commands;
}

// The same, then the steps run as the frame's edit step runs them (the edits stay queued).
inline DocumentStepsOutcome run_document_keys(document::Editor& editor, DocumentSteps& steps, platform::Pasteboard& pasteboard, platform::InputQueue const& input,
    document::DocumentHandle const& handle, CanvasFocus focus = CanvasFocus::Yes)
{
    (void)take_document_keys(editor, steps, pasteboard, input, handle, focus);
    return run_document_steps({ editor, steps, pasteboard, shown_in_its_pane });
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
