#pragma once

namespace quarvel::rendering {

// A page as the editing canvas reads it: its place in the stack of pages and its blocks.
struct PageLayout {
};

}
