#pragma once

namespace quarvel::rendering {

// One page: its body, header, footer and note nodes.
struct PaginatedPage {
};

}
