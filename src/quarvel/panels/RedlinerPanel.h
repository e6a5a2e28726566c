#pragma once

#include "quarvel/DocumentManager.h"

#include <vector>

namespace quarvel::app {

struct PanelTargets;
struct Frame;

// The Redliner tool: the open documents with edits in effect, each a row whose click opens
// its redline to the right and whose context menu offers Redline and Revert.
class RedlinerPanel {
public:
    // The documents listed, in the order of the open-document list: those whose history
    // stands past its start, generated documents left out. Each is read under its read lock.
    static std::vector<document::DocumentHandle> listed_documents(app::DocumentManager const&);

    // The body below the tool's title: the rows, drawn under each document's read lock; the
    // clicks and menus are acted on once every lock is released.
    static void show(PanelTargets const&, Frame&);
};

}
