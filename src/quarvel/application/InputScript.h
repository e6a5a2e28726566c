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
//   key [Ctrl+][Shift+][Alt+]NAME    a key press (NAME as in Keys.def: "A", "Escape", "F4")
//   text TEXT                        typed text (the rest of the line)
//   pointer X Y / press X Y / release X Y / click X Y / right-click X Y
//   click-item NAME                  a click at the centre of the control drawn under NAME (a
//                                    button's label or hover text, a field's id) in the last
//                                    frame: the pointer comes in from the window's left edge,
//                                    so whatever is drawn over the control takes the click;
//                                    waits (time-limited) for the control to be drawn
//   wait laid-out | dialog | no-dialog | text-field | page-image | find TEXT | hits N |
//        errors N | assistant-answer | status TEXT | library
//                                    until the condition holds (time-limited): a dialog of
//                                    the platform's or the program's own is open (or none); a text field
//                                    holds the keyboard; the focused PDF shows a page image;
//                                    the find bar's counter reads TEXT ("1 of 5"); the
//                                    Searcher lists N hits; the status bar has had N errors;
//                                    the assistant's run ended with an answer in the chat; the
//                                    status bar's message holds TEXT; the library lists its
//                                    files, each described by the loader
//   expect-frames N SECONDS          with nothing happening for SECONDS, the window draws at
//                                    most N frames (else the script fails)
//   screenshot PATH                  the next drawn frame as a PNG
//   window-size W H                  gives the window that size (a screen as large is needed)
//   answer N                         the shown dialog's button N
//   close                            asks the window to close
// Blank lines and lines starting with "#" are skipped.
struct ScriptStep {
    enum class Kind : uint8_t {
        Key,
        Text,
        Pointer,
        Press,
        Release,
        Click,
        RightClick,
        ClickItem,
        WaitLaidOut,
        WaitDialog,
        WaitNoDialog,
        WaitTextField,
        WaitPageImage,
        WaitFindCounter,
        WaitSearcherHits,
        WaitErrors,
        WaitAssistantAnswer,
        WaitStatus,
        WaitLibrary,
        ExpectFrames,
        Screenshot,
        WindowSize,
        Answer,
        Close,
    };
    Kind kind { Kind::Close };
    platform::Key key {};
    platform::Modifiers modifiers;
    std::string text;
    float x { 0 };
    float y { 0 };
    size_t number { 0 };
    double seconds { 0 };

    bool operator==(ScriptStep const&) const = default;
};

// The steps of a script; an error names the first line that does not read, by number.
stdx::ErrorOr<std::vector<ScriptStep>> parse_input_script(std::string_view text);

// The key of a name in Keys.def.
std::optional<platform::Key> key_by_name(std::string_view);

}
