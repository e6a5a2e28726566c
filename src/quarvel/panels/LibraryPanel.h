#pragma once

#include "document/Library.h"
#include "quarvel/panels/LibraryOutline.h"

#include <cstddef>

namespace quarvel::platform {
class InterfaceFonts;
}

namespace quarvel::app {

struct PanelTargets;
struct LibraryClicks;

// The Library tool's body below its title: the Open Folder invitation, or the library's folder
// tree with the rows of its documents.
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
    // The rows of the library's outline that lie in sight, each at its place, the others passed
    // over without being laid out.
    static void tree(PanelTargets const&, platform::InterfaceFonts const&, LibraryOutline&, LibraryClicks&);
    static void folder_header(platform::InterfaceFonts const&, document::DirectoryNode const&, LibraryOutline const&, LibraryClicks&);
    static void file_row(PanelTargets const&, platform::InterfaceFonts const&, document::LibraryFile const&, LibraryClicks&);
};

}
