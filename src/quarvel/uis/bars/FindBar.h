#pragma once

#include "document/OpenDocument.h"
#include "quarvel/ShortcutTargets.h"
#include "rendering/MonotonicTime.h"

#include <chrono>
#include <optional>
#include <string>

namespace quarvel::document {
class Editor;
}

namespace quarvel::app {
class DocumentManager;
}

namespace quarvel::platform {
class InterfaceFonts;
}

namespace quarvel::app {

// The replace buttons pressed in a frame.
struct SearchPresses {
    bool replace { false };
    bool replace_all { false };
};

// The find bar: a query field with Match Case, an optional replacement row with Replace and
// Replace All, Toggle Replace and Swap, a match counter and the previous, next and close
// buttons. The widgets below only report presses; what a press does is in the functions
// here, so the bar's rules run without a toolkit.
struct FindBar {
    // Typing waits this long before the search runs.
    static constexpr std::chrono::milliseconds search_delay { 350 };
    // Shorter queries are never searched by typing.
    static constexpr size_t min_query_chars = 2;

    // Toggle Replace: a shown replacement row goes (its text dropped), a hidden one shows empty.
    static void toggle_replace(SearchBar&);
    // Swap: query and replacement exchange texts and the search starts over.
    static void swap(SearchBar&, rendering::MonotonicTime now);
    // Match Case flips and the search starts over.
    static void toggle_match_case(SearchBar&);
    // The query field has the keyboard this frame (`focused`); its focus command is then
    // taken: the query is to be selected whole and the delay starts.
    static void field_focus(SearchBar&, FrameCommands&, bool focused, rendering::MonotonicTime now);
    // Whether the search may run this frame: a query of at least two characters whose last
    // edit (`changed` this frame) is 350 ms old. A change of a long enough query drops the
    // results; a shorter query keeps them.
    static bool search_allowed(SearchBar&, bool changed, rendering::MonotonicTime now);

    // Replace: with a replacement, replaces the match the counter shows as one edit, and the
    // counter goes on to the match after it; without one, only moves to the next match. The
    // results are searched again afterwards, and the current match selected. An empty query
    // or stale results replace nothing.
    static void replace_next(document::SearchState&, document::Editor&);
    // Replace All: every match of the last search, last to first, as one edit per document.
    // An empty query or no replacement changes nothing.
    static void replace_all(document::SearchState&, document::Editor&);

    using Presses = SearchPresses;
    // What the bar does after its input block in a frame: when `allowed` or a button was
    // pressed, the search of the focused document (when no results are present), then the
    // pressed replacements.
    static void run(SearchBar&, document::Editor&, DocumentViews&, std::optional<document::DocumentHandle> const& focused, bool allowed, Presses = {});

    // The matches of the first result (0 without results).
    static size_t match_count(document::SearchState const&);
    // "3 of 12", or the no-results text.
    static std::string counter_text(document::SearchState const&);
    // The previous and next buttons: the current match steps, wrapping, and is selected.
    // Nothing without a document or matches. The selected match is what the pages show next.
    static void previous(document::SearchState&, DocumentViews&, std::optional<document::DocumentHandle> const& focused);
    static void next(document::SearchState&, DocumentViews&, std::optional<document::DocumentHandle> const& focused);
    // The close button.
    static void close(SearchBar&);
};

// The toolkit side. The input block of a find bar or the search panel inside the current
// window: the fields with their buttons beside them (never over them).
struct SearchFieldOutcome {
    // The search may run this frame.
    bool search_allowed { false };
    FindBar::Presses presses;
};
SearchFieldOutcome search_query_field(SearchBar&, FrameCommands&, platform::InterfaceFonts const&, rendering::MonotonicTime now);

// The rows the whole bar takes in a frame whose inside is `width` wide: the replacement's
// row, and in a narrow frame the counter's and the buttons' row below the fields.
int find_bar_rows(SearchBar const&, float width, platform::InterfaceFonts const&);

// The whole find bar for the focused document (the manager's focus stack): input block,
// search and replacements, counter, previous, next and close.
void search_results_bar(app::DocumentManager&, DocumentViews&, document::Editor&, SearchBar&, FrameCommands&, platform::InterfaceFonts const&, rendering::MonotonicTime now);

}
