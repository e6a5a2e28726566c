// The element table entries of the kinds this folder declares.

#include "docx/core/ElementOps.h"
#include "docx/elements/comments/Comment.h"
#include "docx/elements/comments/CommentLeaves.h"

namespace quarvel::docx {

QUARVEL_KIND_OPS(Comment)
QUARVEL_KIND_OPS(BookmarkStart)

}
