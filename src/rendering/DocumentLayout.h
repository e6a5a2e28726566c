#pragma once

#include "rendering/EditSummary.h"
#include "rendering/LayoutPackage.h"
#include "rendering/PageField.h"

#include <optional>
#include <vector>

namespace quarvel::rendering {

// What an open document keeps of its layout.
struct DocumentLayout {
    LayoutPackage package;
    // Left by the edit transaction, taken by the next update.
    std::optional<EditSummary> edit_summary;
    // Absent until page-number fields were filled after the last full reset.
    std::optional<std::vector<PageField>> page_fields;
    // The page count last written into NUMPAGES results; a pagination that differs writes them
    // again.
    std::optional<uint64_t> page_count_written;
};

}
