#pragma once

#include "platform/Key.h"
#include "platform/Modifiers.h"
#include "stdx/ErrorOr.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::app {

// One line of an input script, which drives the window for tests and demonstrations:
//   input x-server | router          from here on the input goes through the X server, as a
//                                    keyboard's and a mouse's do (the XTest extension), or
//                                    straight into the window's keyboard router (the default)
//   key [Ctrl+][Shift+][Alt+]NAME    a key press (NAME as in Keys.def: "A", "Escape", "F4";
//                                    "Alt" alone is Alt pressed and let go)
//   text TEXT                        typed text (the rest of the line)
//   together ITEM | ITEM ...         keys ("key CHORD") and text ("text TEXT", characters the
//                                    keyboard has) sent through the X server as one batch at
//                                    once, so that one frame takes them; no key code may come
//                                    twice (the window drops a press within the millisecond)
//   rapid ITEM | ITEM ...            the same, but each key press a millisecond after the one
//                                    before, the least the window library keeps apart: keys
//                                    may come again, and the window takes them in whichever
//                                    frames they reach it in
//   pointer X Y / press X Y / release X Y / click X Y / right-click X Y
//                                    (pointer moves with the buttons as they are: press,
//                                    pointer..., release drag)
//   scroll N [Ctrl]                  the wheel turned N notches at the pointer (N < 0: up);
//                                    with Ctrl held (through the X server, one batch)
//   click-item NAME                  a click at the centre of the control drawn under NAME (a
//                                    button's label or hover text, a field's id) where the last
//                                    two frames drew it: the pointer comes in from the window's
//                                    left edge, so whatever is drawn over the control takes the
//                                    click; waits (time-limited) for the control to be drawn
//   right-click-item NAME            the same with the secondary button
//   pointer-item NAME                the pointer comes to rest over the control, unclicked
//   wait laid-out | dialog [TITLE] | no-dialog | text-field | page-image | find TEXT | hits N |
//        errors N | assistant-answer | status TEXT | library | chat TEXT | embedded-fonts N |
//        page-textures N | page-textures-over N
//                                    until the condition holds (time-limited): a dialog of
//                                    the platform's or the program's own is open (titled TITLE,
//                                    when given), or none is; a text field
//                                    holds the keyboard; the focused PDF shows a page image;
//                                    the find bar's counter reads TEXT ("1 of 5"); the
//                                    Searcher lists N hits; the status bar has had N errors;
//                                    the assistant's run ended with an answer (not a
//                                    cancelled one) in the chat; the status bar's message
//                                    holds TEXT; the library lists its
//                                    files, each described by the loader; an entry of the
//                                    assistant's chat shows TEXT; the fonts documents embed
//                                    hold at most N MB of memory (the registered ones and
//                                    those still held since); the page textures (PDF pages,
//                                    painted pages) hold at most N MB ("page-textures N
//                                    [SECONDS]": with SECONDS, the script fails when that
//                                    comes later than SECONDS after the last mark), or more
//                                    than N MB ("page-textures-over N")
//   wait status-pages [SECONDS]      until the status bar, as the window last drew it, shows
//                                    the page count of the focused document's whole layout
//                                    (more than one page). With SECONDS,
//                                    the script fails when that comes later than SECONDS after
//                                    the last mark (or this step, without one)
//                                    Every wait but "wait file" is told only after the frames
//                                    the window draws by itself: it draws none of its own, so
//                                    the condition holds in time only when the window's
//                                    wake-ups and deadlines bring a frame (a missing wake-up
//                                    fails it)
//   wait message TEXT                until the platform's dialog shown says TEXT (in its text)
//   expect-frames N SECONDS          with nothing happening for SECONDS, the window draws at
//                                    most N frames (else the script fails)
//   wait pictures [SECONDS]          until no picture shown waits for its decode (it shows its
//                                    texture or its placeholder); with SECONDS, the script
//                                    fails when that comes later than SECONDS after the last
//                                    mark (or this step, without one)
//   wait picture-frame               until an animated picture shown turns to another frame
//   mark                             notes the time the next timed wait counts from
//   expect-answers MS                every batch of input given through the X server since the
//                                    script began (or since the last expect-answers) was drawn,
//                                    by the frame that took it, within MS milliseconds of the
//                                    window's being free to take it (the batch sent and the
//                                    frame it was sent in drawn); else the script fails
//   wait gone NAME                   until no control is drawn under NAME (a pop-up closed)
//   wait drawn NAME                  until a control is drawn under NAME by a frame the window
//                                    drew by itself (a defined term's use found after typing)
//   wait focused NAME                until the focused document's file name is NAME and it is
//                                    laid out
//   wait file PATH                   until PATH exists (time-limited): a test's signal that it
//                                    did its part (read or filled the clipboard, say); the
//                                    script draws frames while it waits, since nothing of the
//                                    window's wakes it
//   screenshot PATH                  the next drawn frame as a PNG
//   screenshot-whole PATH            the next frame, drawn whole (every page painted anew and
//                                    the window drawn everywhere, not only where it changed),
//                                    as a PNG
//   snapshot PATH                    the focused document's model as a package at PATH, as it
//                                    stands in memory, unsaved edits and all (the document is
//                                    not saved and stays as it is)
//   window-size W H                  gives the window that size (a screen as large is needed)
//   close                            asks the window to close
// Blank lines and lines starting with "#" are skipped.
struct ScriptStep {
    enum class Kind : uint8_t {
        InputWay,
        Key,
        Text,
        Pointer,
        Press,
        Release,
        Click,
        RightClick,
        Scroll,
        ClickItem,
        RightClickItem,
        PointerItem,
        WaitLaidOut,
        WaitDialog,
        WaitMessage,
        WaitNoDialog,
        WaitTextField,
        WaitPageImage,
        WaitFindCounter,
        WaitSearcherHits,
        WaitErrors,
        WaitAssistantAnswer,
        WaitStatus,
        WaitStatusPages,
        WaitLibrary,
        WaitChat,
        WaitFile,
        WaitFocused,
        WaitGone,
        WaitDrawn,
        WaitEmbeddedFonts,
        WaitPageTextures,
        WaitPageTexturesOver,
        ExpectFrames,
        WaitPictures,
        WaitPictureFrame,
        Mark,
        ExpectAnswers,
        Screenshot,
        ScreenshotWhole,
        Snapshot,
        WindowSize,
        Close,
        Together,
        Rapid,
    };
    Kind kind { Kind::Close };
    platform::Key key {};
    platform::Modifiers modifiers;
    std::string text;
    float x { 0 };
    float y { 0 };
    size_t number { 0 };
    double seconds { 0 };
    // Of an input step: through the X server.
    bool x_server { false };
    // Of a scroll step: notches, positive downwards.
    int notches { 0 };
    // Of a wait: told after the window's own frames, drawing none of its own.
    bool quiet { false };

    bool operator==(ScriptStep const&) const = default;
};

// A wait whose condition is looked at as the window stands (all the waits but for pictures).
bool is_condition_wait(ScriptStep::Kind);

// The steps of a script; an error names the first line that does not read, by number.
stdx::ErrorOr<std::vector<ScriptStep>> parse_input_script(std::string_view text);

// The key and text steps of a "together" line's items, in order; nothing when one does not read.
std::optional<std::vector<ScriptStep>> together_items(std::string_view);

// The key of a name in Keys.def.
std::optional<platform::Key> key_by_name(std::string_view);

}
