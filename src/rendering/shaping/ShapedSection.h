#pragma once

namespace quarvel::rendering {

// The laid-out lines of one framed section.
struct ShapedSection {
};

}
