#pragma once

namespace quarvel::rendering {

// The framed blocks of one document section: body, headers, footers and note separators with
// their horizontal geometry.
struct FramedSection {
};

}
