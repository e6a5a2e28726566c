#pragma once

#include "document/Library.h"

#include <cstddef>

namespace quarvel::platform {
class InterfaceFonts;
}

namespace quarvel::app {

struct PanelTargets;
struct LibraryClicks;
class LibraryRowSkipper;

// The Library tool's body below its title: the Open Folder invitation, or the library's folder
// tree from this frame's snapshot, with the rows of its documents.
class LibraryPanel {
public:
    // Folder levels drawn below the root, as many as the library's tree holds.
    static constexpr size_t max_depth = document::DirectoryNode::max_depth;
    static constexpr float open_folder_width = 200;
    static constexpr float open_folder_height = 30;

    // Draws the body and then carries out what its rows and menus were asked.
    static void show(PanelTargets const&, platform::InterfaceFonts const&);

private:
    static void open_folder_button(PanelTargets const&);
    // One node of the snapshot and, for an open folder, its children; rows wholly outside the
    // visible area are passed over without being laid out.
    static void tree_node(PanelTargets const&, platform::InterfaceFonts const&, document::LibraryEntryView const&, size_t depth, LibraryRowSkipper&, LibraryClicks&);
    static void folder(PanelTargets const&, platform::InterfaceFonts const&, document::LibraryFolderView const&, size_t depth, LibraryRowSkipper&, LibraryClicks&);
};

}
