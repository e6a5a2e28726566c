#pragma once

#include "cursor/EditOp.h"
#include "quarvel/DocumentManager.h"
#include "quarvel/DocumentViews.h"
#include "document/Search.h"
#include "quarvel/FrameCommands.h"

#include <cstdint>
#include <optional>

namespace quarvel::app {

struct PanelTargets;
struct Frame;

// The Searcher tool: one query over every open document, the hits listed by document under
// collapsing headers. The rows are drawn from the cached results, the documents read only for
// their names; clicks and menu choices are carried out after the pass, with no lock held.
class SearcherPanel {
public:
    // Where the hit menu opens a document that no pane shows.
    enum class Placement : uint8_t {
        ActivePane,
        ToTheSide,
    };

    // Fills `results` when absent: every open document once, in the open-document list's
    // order, generated documents left out, only documents with hits kept.
    static void compute_results(app::DocumentManager const&, document::SearchState&);

    // The hit's range in its document as it stands now. A document edited since the search is
    // searched again first (its entry replaced, or dropped without hits) and the hit found
    // again by its text and context, nearest its old place; nothing when it is gone.
    static std::optional<cursor::EditTarget> current_hit(document::SearchState&, size_t result, size_t hit);

    // A click on a hit row: the hit becomes the document's selection, scrolled to, and the
    // document asks for the focus unless it has it. False when the hit is gone.
    static bool select_hit(app::DocumentManager const&, DocumentViews&, document::SearchState&, FrameCommands&, size_t result, size_t hit);

    // The hit menu's entries are offered only for a document no pane shows; "to the side"
    // also needs a tab in the first pane.
    static bool may_open(app::DocumentManager const&, document::DocumentHandle const&, Placement);
    // A hit menu entry: the hit selected, then the document shown and the panes stored.
    static void open_hit(PanelTargets const&, size_t result, size_t hit, Placement);

    // The body below the tool's title: the query row, Replace All, the hit list.
    static void show(PanelTargets const&, Frame&);

    // The hit list in the current window: the results computed when absent, a header per
    // document, the rows in view (rows out of view are skipped, not laid out), then the rows'
    // menus and the click of the frame. The number of rows laid out.
    static size_t show_results(PanelTargets const&, Frame&);
};

}
